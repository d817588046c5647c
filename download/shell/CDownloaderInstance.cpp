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
    const std::string dir = tressic::EnsureUserStateDir(std::string(), error);
    return dir.empty() ? std::string() : dir + "/" + kLockName;
}

CDownloaderInstance::Start CDownloaderInstance::Claim(const std::string &utf8Title, int waitMs)
{
    std::string why;
    const std::string path = LockPath(&why);
    if (path.empty())
        return WithoutLock(utf8Title, why);
    // Never removed: a lock file taken away under a waiting start would let
    // two programs hold "the" lock.
    suite::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.IsValid())
        return WithoutLock(utf8Title, "lock file " + path + ": " + std::strerror(errno));

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    bool waitLogged = false;
    for (;;) {
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            m_lock = std::move(fd);
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return WithoutLock(utf8Title, "lock file " + path + ": " + std::strerror(errno));
        if (RaiseWindow(utf8Title))
            return Start::Raised;
        if (Clock::now() >= deadline) {
            TRESSIC_LOGF(TRESSIC_WARN, kModule,
                         "the download program of process %ld holds %s, but its window did not come up within "
                         "%d ms: this start leaves",
                         ReadHolder(fd.Get()), path.c_str(), waitMs);
            return Start::NoAnswer;
        }
        if (!waitLogged) {
            TRESSIC_LOGF(TRESSIC_INFO, kModule,
                         "the download program of process %ld is coming up: waiting for its window",
                         ReadHolder(fd.Get()));
            waitLogged = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    // A program that runs without this lock (another state folder) still
    // has its window: it keeps the tasks.
    if (RaiseWindow(utf8Title)) {
        m_lock.Reset();
        return Start::Raised;
    }
    NoteHolder();
    return Start::Own;
}

void CDownloaderInstance::KeepUntilExit()
{
    (void)m_lock.Release();
}

bool CDownloaderInstance::RaiseWindow(const std::string &utf8Title)
{
    const std::wstring title = win32::ToWide(win32::CP_UTF8, utf8Title);
    win32::HWND window = win32::FindWindowW(nullptr, title.c_str());
    if (!window)
        return false;
    win32::COPYDATASTRUCT raise{kRaiseCode, 0, nullptr};
    win32::DWORD_PTR result = 0;
    if (win32::SendMessageTimeoutW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&raise),
                                   win32::SMTO_ABORTIFHUNG, kRaiseTimeoutMs, &result))
        return true;
    const win32::DWORD error = win32::GetLastError();
    if (error == win32::ERROR_TIMEOUT) {
        // The message waits in the window's socket: a program still busy
        // with its start takes it once its event loop runs.
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "the running download program has not answered the raise within %u ms",
                     kRaiseTimeoutMs);
        return true;
    }
    // Gone between the look-up and the message: a program on its way out.
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "the download program's window went away (error %lu)", error);
    return false;
}

CDownloaderInstance::Start CDownloaderInstance::WithoutLock(const std::string &utf8Title, const std::string &why)
{
    if (RaiseWindow(utf8Title))
        return Start::Raised;
    TRESSIC_LOGF(TRESSIC_WARN, kModule, "no single-program lock (%s): going on without it", why.c_str());
    return Start::Unguarded;
}

void CDownloaderInstance::NoteHolder()
{
    const std::string text = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(m_lock.Get(), 0) != 0 ||
        ::pwrite(m_lock.Get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "the lock file does not name this process: %s", std::strerror(errno));
}

long CDownloaderInstance::ReadHolder(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}
