/*
 * Decides whether this start runs by taking an exclusive flock on a file in the user's state
 * folder, and otherwise by sending the raise to the window of the given title. Claim drives the
 * whole decision: LockPath finds the file, and a poll loop retries the lock until the deadline,
 * trying RaiseWindow on each turn. WithoutLock handles a start with no usable lock file. Every
 * leaving path goes through Leave, which stores the text Reason returns. The holder writes its
 * process id into the file, and later starts read it back for their log.
 */
#include "CDownloaderInstance.h"

#include "tressic/PrivateDir.h"
#include "tressic/Tressic.h"
#include "win32/CodePage.h"
#include "win32/WindowMessage.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {
const char kModule[] = "Downloader";
using Clock = std::chrono::steady_clock;
} // namespace

std::string CDownloaderInstance::LockPath(std::string *error)
{
    // An empty folder means failure, with the cause left in error; the empty path sends Claim to
    // WithoutLock.
    const std::string dir = tressic::EnsureUserStateDir(std::string(), error);
    return dir.empty() ? std::string() : dir + "/" + kLockName;
}

CDownloaderInstance::Start CDownloaderInstance::Claim(const std::string &utf8Title, int waitMs)
{
    // Cleared so that the reason from an earlier Claim does not outlive this one.
    m_reason.clear();
    std::string why;
    const std::string path = LockPath(&why);
    if (path.empty())
        return WithoutLock(utf8Title, "no private state folder for the lock: " + why);
    // Never removed: a lock file taken away under a waiting start would let
    // two programs hold "the" lock.
    suite::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.IsValid())
        return WithoutLock(utf8Title, "lock file " + path + ": " + std::strerror(errno));

    // With waitMs of 0, as the tests pass, a taken lock and no window leave at the first deadline
    // check.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    bool seenHolder = false;
    bool waitLogged = false;
    for (;;) {
        // Non-blocking, so that lock attempts can alternate with raises; EINTR is treated as busy
        // and retried.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            m_lock = std::move(fd);
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return WithoutLock(utf8Title, "lock file " + path + ": " + std::strerror(errno));
        // The holder may not have written its id yet; ReadHolder then gives 0.
        const long holder = ReadHolder(fd.Get());
        if (!seenHolder) {
            TRESSIC_LOGF(TRESSIC_INFO, kModule,
                         "the download program of process %ld holds the lock: bringing its window to the front",
                         holder);
            seenHolder = true;
        }
        // Tried before the deadline check, so a window that came up on the last turn is still
        // raised.
        switch (RaiseWindow(utf8Title)) {
        case Raise::Raised:
            return Start::Raised;
        case Raise::NoAnswer:
            return Leave(Start::NoAnswer, "the download program of process " + std::to_string(holder) +
                                              " runs but its window did not answer within " +
                                              std::to_string(m_raiseTimeoutMs) + " ms");
        case Raise::NoWindow:
            break;
        }
        if (Clock::now() >= deadline)
            return Leave(Start::NoAnswer, "the download program of process " + std::to_string(holder) + " holds " +
                                              path + ", but its window did not come up within " +
                                              std::to_string(waitMs) + " ms");
        if (!waitLogged) {
            TRESSIC_LOGF(TRESSIC_INFO, kModule,
                         "the download program of process %ld is coming up: waiting for its window", holder);
            waitLogged = true;
        }
        // The lock is tried again after each pause: a holder that exits frees it, and this start
        // goes on as Own.
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    // A program that runs without this lock (another state folder) still
    // has its window: it keeps the tasks.
    const Raise raise = RaiseWindow(utf8Title);
    // Any window, even a hung one, means another program serves the tasks: the lock is dropped, so
    // that a start that leaves holds nothing.
    if (raise != Raise::NoWindow) {
        m_lock.Reset();
        if (raise == Raise::Raised)
            return Start::Raised;
        const std::string bound = std::to_string(m_raiseTimeoutMs);
        return Leave(Start::NoAnswer,
                     "a download program without this lock serves the window, which did not answer within " + bound +
                         " ms");
    }
    NoteHolder();
    return Start::Own;
}

// The descriptor Release returns is dropped, so the lock lives on past this object.
void CDownloaderInstance::KeepUntilExit()
{
    (void)m_lock.Release();
}

CDownloaderInstance::Raise CDownloaderInstance::RaiseWindow(const std::string &utf8Title) const
{
    const std::wstring title = win32::ToWide(win32::CP_UTF8, utf8Title);
    win32::HWND window = win32::FindWindowW(nullptr, title.c_str());
    if (!window)
        return Raise::NoWindow;
    // Only the code is sent, with no data, which the receiver sees as an empty copy.
    win32::COPYDATASTRUCT raise{kRaiseCode, 0, nullptr};
    win32::DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG and m_raiseTimeoutMs bound how long a stuck window can hold up this start.
    if (win32::SendMessageTimeoutW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&raise),
                                   win32::SMTO_ABORTIFHUNG, m_raiseTimeoutMs, &result))
        return Raise::Raised;
    const win32::DWORD error = win32::GetLastError();
    if (error == win32::ERROR_TIMEOUT) {
        // A hung program: its window is not in front, and whether it ever
        // takes the message is unknown.
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "the running download program has not answered the raise within %u ms",
                     m_raiseTimeoutMs);
        return Raise::NoAnswer;
    }
    // Gone between the look-up and the message: a program on its way out.
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "the download program's window went away (error %lu)", error);
    return Raise::NoWindow;
}

CDownloaderInstance::Start CDownloaderInstance::WithoutLock(const std::string &utf8Title, const std::string &why)
{
    // Without a lock, the window is the only sign of another program: an answering one is raised,
    // a hung one leaves as NoAnswer, and none leaves as NoLock.
    switch (RaiseWindow(utf8Title)) {
    case Raise::Raised:
        return Start::Raised;
    case Raise::NoAnswer: {
        const std::string bound = std::to_string(m_raiseTimeoutMs);
        return Leave(Start::NoAnswer, "no single-program lock (" + why +
                                          ") and the running program's window did not answer within " + bound + " ms");
    }
    case Raise::NoWindow:
        break;
    }
    return Leave(Start::NoLock, "no single-program lock (" + why + "): another copy could run beside this one");
}

CDownloaderInstance::Start CDownloaderInstance::Leave(Start start, const std::string &why)
{
    m_reason = why;
    TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s: this start leaves", why.c_str());
    return start;
}

void CDownloaderInstance::NoteHolder()
{
    const std::string text = std::to_string(static_cast<long>(::getpid())) + "\n";
    // Truncated first, so a shorter id such as 987 leaves no trailing digits of an earlier 12345;
    // pwrite at offset 0 leaves the file position alone.
    if (::ftruncate(m_lock.Get(), 0) != 0 ||
        ::pwrite(m_lock.Get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "the lock file does not name this process: %s", std::strerror(errno));
}

long CDownloaderInstance::ReadHolder(int fd)
{
    char text[32] = {};
    // One byte is held back so the text stays zero-terminated for strtol; an empty or unreadable
    // file gives 0.
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}
