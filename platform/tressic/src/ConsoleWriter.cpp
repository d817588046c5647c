#include "ConsoleWriter.h"

#include "suite/NoSigPipe.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tressic {

namespace {
std::atomic<uint64_t> g_droppedByAll{0};
} // namespace

ConsoleWriter::ConsoleWriter(int fd) : m_fd(fd)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        m_fd = -1; // closed: a file opened later may get its number
        return;
    }
    if (S_ISSOCK(st.st_mode)) {
        m_kind = Kind::kSocket;
        return;
    }
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
        return; // a file or a device that never keeps a writer waiting long
    // A description of our own: O_NONBLOCK on the inherited one would
    // change it for the host and everyone else sharing it.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    m_own.Reset(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (m_own.IsValid()) {
        m_fd = m_own.Get();
        m_kind = Kind::kNonBlocking;
    } else {
        m_kind = Kind::kPolled;
    }
}

size_t ConsoleWriter::WriteNow(const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done;
        ssize_t n = -1;
        switch (m_kind) {
        case Kind::kSocket:
            n = send(m_fd, data + done, chunk, MSG_DONTWAIT | MSG_NOSIGNAL);
            break;
        case Kind::kPolled: {
            // Only as much as a pipe takes at once without waiting, and only
            // when it has room.
            pollfd p{m_fd, POLLOUT, 0};
            if (poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT))
                return done;
            chunk = chunk < PIPE_BUF ? chunk : PIPE_BUF;
            n = suite::WriteWithoutSigPipe(m_fd, data + done, chunk);
            break;
        }
        case Kind::kNonBlocking:
            n = suite::WriteWithoutSigPipe(m_fd, data + done, chunk);
            break;
        case Kind::kPlain: // a file: no reader to lose
            n = write(m_fd, data + done, chunk);
            break;
        }
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
                m_gone = true;
            return done; // full (EAGAIN) or gone
        }
    }
    return done;
}

bool ConsoleWriter::Start(const std::string &text)
{
    const size_t taken = WriteNow(text.data(), text.size());
    if (taken < text.size() && taken > 0)
        m_rest.assign(text, taken, std::string::npos);
    return taken > 0 || text.empty();
}

void ConsoleWriter::Write(const std::string &line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0)
        return;
    if (m_gone) {
        Drop();
        return;
    }
    if (!m_rest.empty()) {
        const size_t taken = WriteNow(m_rest.data(), m_rest.size());
        m_rest.erase(0, taken);
    }
    if (!m_rest.empty()) {
        Drop();
        return;
    }
    if (m_dropped > m_droppedSaid) {
        const std::string note =
            "log: " + std::to_string(m_dropped - m_droppedSaid) + " lines not shown here while the console was full\n";
        if (!Start(note)) {
            Drop();
            return;
        }
        m_droppedSaid = m_dropped;
        if (!m_rest.empty()) {
            Drop();
            return;
        }
    }
    if (!Start(line))
        Drop();
}

void ConsoleWriter::Drop()
{
    ++m_dropped;
    g_droppedByAll.fetch_add(1, std::memory_order_relaxed);
}

uint64_t ConsoleWriter::DroppedByAll()
{
    return g_droppedByAll.load(std::memory_order_relaxed);
}

} // namespace tressic
