// Sending side of the window-message link.
#include "win32/WindowMessage.h"

#include "win32/CodePage.h"
#include "suite/UniqueFd.h"
#include "win32/WindowMessageWire.h"

#include "mossen/UnixSocket.h"
#include "tressic/Tressic.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace win32 {

namespace {
using suite::UniqueFd;
using Clock = std::chrono::steady_clock;

thread_local DWORD t_lastError = ERROR_SUCCESS;
std::atomic<int64_t> g_timeoutMs{30000};

// Handles are opaque numbers standing for titles: one per title, for the
// life of the process.
class HandleTable {
public:
    HWND HandleFor(const std::string &title)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_handles.find(title);
        if (it == m_handles.end()) {
            it = m_handles.emplace(title, m_next++).first;
            m_titles.emplace(it->second, title);
        }
        return reinterpret_cast<HWND>(it->second);
    }
    std::string TitleOf(HWND window)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_titles.find(reinterpret_cast<uintptr_t>(window));
        return it == m_titles.end() ? std::string() : it->second;
    }

private:
    std::mutex m_lock;
    std::map<std::string, uintptr_t> m_handles;
    std::map<uintptr_t, std::string> m_titles;
    uintptr_t m_next = 0x10000;
};

HandleTable &TitleHandles()
{
    static HandleTable table;
    return table;
}

// How a look-up or a send found the receiver's socket.
enum class Reach {
    Connected, // connected and proved to be this user's
    Busy,      // this user's socket whose receiver takes no connections (stopped or hung)
    Failed,    // no receiver, or one that may not be spoken to
};

// Whether the socket file is this user's: all a look-up can check of a
// receiver that takes no connections (its folder is private already).
bool IsOwnSocketFile(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == WindowMessageOwnUid();
}

// Connects to the receiver's socket within `bound` (0: one try, never
// waiting); *fd gets the connection when it was made. The reason of a
// failure in *error.
Reach ReachReceiver(const std::string &title, std::chrono::milliseconds bound, UniqueFd *fd, DWORD *error)
{
    std::string why;
    const std::string path = WindowMessageSocketPath(title, &why);
    if (path.empty()) {
        *error = ERROR_ACCESS_DENIED;
        return Reach::Failed;
    }
    bool busy = false;
    UniqueFd connected(ipc::ConnectUnixSocketWithin(path, static_cast<int>(bound.count()), &why, &busy));
    if (!connected.IsValid()) {
        if (busy && IsOwnSocketFile(path)) {
            *error = ERROR_TIMEOUT;
            return Reach::Busy;
        }
        *error = busy ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE;
        return Reach::Failed;
    }
    ipc::PeerCredentials peer;
    if (!ipc::GetPeerCredentials(connected.Get(), &peer) || peer.uid != WindowMessageOwnUid()) {
        TressicLog(TRESSIC_WARN, "win32",
                   "window messages: the receiver of a title is user %u, not this user; "
                   "nothing sent",
                   static_cast<unsigned>(peer.uid));
        *error = ERROR_ACCESS_DENIED;
        return Reach::Failed;
    }
    *fd = std::move(connected);
    return Reach::Connected;
}

// A look-up: whether a receiver of this user serves the title, without
// waiting for it. One that takes no connections is there all the same (as
// a hung window is found), and its messages time out.
bool IsReceiverThere(const std::string &title, DWORD *error)
{
    UniqueFd probe;
    // Connect and close: the receiver counts that as no message.
    return ReachReceiver(title, std::chrono::milliseconds(0), &probe, error) != Reach::Failed;
}

// How often a send given a SendCancel looks at it while it waits.
constexpr std::chrono::milliseconds kCancelLook(10);

bool Cancelled(const SendCancel *cancel)
{
    return cancel && cancel->IsCancelled();
}

// The wait of one step ends no later than the deadline, and no later than
// the next look at the cancel when there is one.
std::chrono::milliseconds StepLeft(Clock::time_point deadline, const SendCancel *cancel)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return cancel ? std::min(left, kCancelLook) : left;
}

enum class IoResult { Done, TimedOut, Broken, Cancelled };

// Waits until the socket is ready for `events`: Done, or TimedOut after the
// deadline, or Cancelled.
IoResult WaitReady(int fd, short events, Clock::time_point deadline, const SendCancel *cancel)
{
    for (;;) {
        if (Cancelled(cancel))
            return IoResult::Cancelled;
        if (Clock::now() > deadline)
            return IoResult::TimedOut;
        const int64_t step = std::max<int64_t>(0, StepLeft(deadline, cancel).count());
        pollfd p{fd, events, 0};
        int rc = poll(&p, 1, static_cast<int>(std::min<int64_t>(step, 1 << 30)));
        if (rc > 0)
            return IoResult::Done;
        if (rc < 0 && errno != EINTR)
            return IoResult::Done; // let the following read or write report it
    }
}

IoResult WriteAll(int fd, const std::string &bytes, Clock::time_point deadline, const SendCancel *cancel)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const IoResult ready = WaitReady(fd, POLLOUT, deadline, cancel);
        if (ready != IoResult::Done)
            return ready;
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return IoResult::Broken;
        done += static_cast<size_t>(n);
    }
    return IoResult::Done;
}

IoResult ReadExactly(int fd, size_t size, std::string *out, Clock::time_point deadline, const SendCancel *cancel)
{
    out->clear();
    char buffer[64];
    while (out->size() < size) {
        const IoResult ready = WaitReady(fd, POLLIN, deadline, cancel);
        if (ready != IoResult::Done)
            return ready;
        ssize_t n = recv(fd, buffer, std::min(sizeof buffer, size - out->size()), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return IoResult::Broken;
        out->append(buffer, static_cast<size_t>(n));
    }
    return IoResult::Done;
}

// Connects within the deadline; with a cancel, in short steps that look at
// it in between (a receiver whose queue is full cannot be waited on).
Reach ReachReceiverBy(const std::string &title, Clock::time_point deadline, const SendCancel *cancel, UniqueFd *fd,
                      DWORD *error)
{
    for (;;) {
        if (Cancelled(cancel)) {
            *error = ERROR_CANCELLED;
            return Reach::Failed;
        }
        const Reach reach =
            ReachReceiver(title, std::max(std::chrono::milliseconds(0), StepLeft(deadline, cancel)), fd, error);
        if (reach != Reach::Busy || !cancel || Clock::now() >= deadline)
            return reach;
    }
}

// One WM_COPYDATA round trip; false with the last error set on failure.
bool SendCopyData(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::chrono::milliseconds bound,
                  int64_t *result, const SendCancel *cancel = nullptr)
{
    const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
    if (message != WM_COPYDATA || !data || data->cbData > kWindowMessageMaxPayload ||
        (data->cbData > 0 && !data->lpData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string title = TitleHandles().TitleOf(window);
    if (title.empty()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const Clock::time_point deadline = Clock::now() + bound;
    DWORD error = ERROR_SUCCESS;
    UniqueFd fd;
    // The connect counts against the bound: a receiver that takes no
    // connections costs the bound, never more.
    const Reach reach = ReachReceiverBy(title, deadline, cancel, &fd, &error);
    if (reach == Reach::Busy)
        TressicLog(TRESSIC_WARN, "win32", "window messages: the receiver took no connection within %lld ms",
                   static_cast<long long>(bound.count()));
    if (reach != Reach::Connected) {
        SetLastError(error);
        return false;
    }
    WindowMessageRequest request;
    request.message = message;
    request.wParam = wParam;
    request.dwData = data->dwData;
    const auto *bytes = static_cast<const uint8_t *>(data->lpData);
    request.payload.assign(bytes, bytes + data->cbData);
    std::string reply;
    IoResult io = WriteAll(fd.Get(), EncodeWindowMessageRequest(request), deadline, cancel);
    if (io == IoResult::Done)
        io = ReadExactly(fd.Get(), kWindowMessageReplySize, &reply, deadline, cancel);
    if (io == IoResult::Cancelled) {
        // Closing the connection unanswered: a receiver that has not read
        // the message yet drops it.
        TressicLog(TRESSIC_WARN, "win32", "window messages: a send was cancelled before the reply");
        SetLastError(ERROR_CANCELLED);
        return false;
    }
    if (io == IoResult::TimedOut) {
        TressicLog(TRESSIC_WARN, "win32", "window messages: no reply within %lld ms",
                   static_cast<long long>(bound.count()));
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    if (io == IoResult::Broken || !DecodeWindowMessageReply(reply, result)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}
} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

HWND FindWindowW(const wchar_t * /*className*/, const wchar_t *windowName)
{
    if (!windowName || !*windowName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string title = FromWide(CP_UTF8, windowName);
    DWORD error = ERROR_SUCCESS;
    if (!IsReceiverThere(title, &error)) {
        SetLastError(error);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return TitleHandles().HandleFor(title);
}

BOOL IsWindow(HWND window)
{
    const std::string title = TitleHandles().TitleOf(window);
    if (title.empty())
        return 0;
    DWORD error = ERROR_SUCCESS;
    return IsReceiverThere(title, &error) ? 1 : 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int64_t result = 0;
    if (!SendCopyData(window, message, wParam, lParam, GetSendMessageTimeout(), &result))
        return 0;
    return static_cast<LRESULT>(result);
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT /*flags*/, UINT timeoutMs,
                            PDWORD_PTR result, const SendCancel *cancel)
{
    int64_t answer = 0;
    if (!SendCopyData(window, message, wParam, lParam, std::chrono::milliseconds(timeoutMs), &answer, cancel))
        return 0;
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return 1;
}

void SetSendMessageTimeout(std::chrono::milliseconds timeout)
{
    g_timeoutMs = timeout.count();
}

std::chrono::milliseconds GetSendMessageTimeout()
{
    return std::chrono::milliseconds(g_timeoutMs.load());
}

} // namespace win32
