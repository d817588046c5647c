/*
 * Writes crash dumps from a handler for five fatal signals. start warms up backtrace, sets an
 * alternate stack and installs OnFatalSignal, saving each earlier action in g_previous at the same
 * index as kSignals. The handler builds names and text in fixed buffers through Line, writes the
 * dump, runs the last step, then reinstalls the earlier action and raises the signal again. The
 * setters only store into globals the handler reads later.
 */
#include "rellik/Rellik.h"

#include "suite/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rellik {

namespace {
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kMaxFolder = 3800;
constexpr int kMaxFrames = 64;

// Everything the handler reads is prepared before: it may not allocate.
char g_folder[kMaxFolder + 1] = "";
int g_option = 0;
// Volatile so the handler reads the pointer as set at the time of the signal.
void (*volatile g_lastStep)() = nullptr;
bool g_started = false;
struct sigaction g_previous[kSignalCount];
// The handler runs here, so it can still run when the fault came from an exhausted thread stack.
char g_altStack[64 * 1024];

const char *SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    }
    return "?";
}

// Appends text / a decimal number to a fixed buffer (no allocation).
class Line {
public:
    Line &text(const char *s)
    {
        // Text that does not fit is cut off, keeping one byte for the terminator.
        while (*s && m_len < sizeof m_buffer - 1)
            m_buffer[m_len++] = *s++;
        m_buffer[m_len] = '\0';
        return *this;
    }
    Line &number(long long value)
    {
        char digits[24];
        int n = 0;
        // Negating in unsigned arithmetic gives the magnitude even of the most negative long long
        // without overflow.
        unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        // Digits come out lowest first and are copied back reversed; e.g. 407 gives '7','0','4',
        // appended as "407". The do/while makes zero give "0".
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        if (value < 0)
            text("-");
        while (n > 0 && m_len < sizeof m_buffer - 1)
            m_buffer[m_len++] = digits[--n];
        m_buffer[m_len] = '\0';
        return *this;
    }
    const char *str() const { return m_buffer; }
    size_t size() const { return m_len; }

private:
    char m_buffer[kMaxFolder + 128] = {};
    size_t m_len = 0;
};

// The dump folder, when it is a real folder of ours: a link planted in its
// place or another user's folder would hand the dump to someone else.
suite::UniqueFd OpenDumpFolder()
{
    // An unset folder means no dump, never the current directory.
    if (g_folder[0] == '\0')
        return suite::UniqueFd();
    // O_NOFOLLOW fails on a link in the folder's place and O_DIRECTORY on anything not a folder;
    // fstat then checks the owner of exactly the folder opened.
    suite::UniqueFd folder(open(g_folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder.IsValid() || fstat(folder.Get(), &st) != 0 || st.st_uid != geteuid())
        return suite::UniqueFd();
    return folder;
}

void WriteDump(int sig)
{
    const suite::UniqueFd folder = OpenDumpFolder();
    if (!folder.IsValid())
        return;
    const long long now = static_cast<long long>(time(nullptr));
    Line name;
    // E.g. time 100 and pid 4242 give "crash-100-4242.dmp".
    name.text("crash-").number(now).text("-").number(getpid()).text(".dmp");
    const suite::UniqueFd fd(
        openat(folder.Get(), name.str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.IsValid())
        return;
    Line head;
    head.text("time: ").number(now).text("\nsignal: ").number(sig).text(" ").text(SignalName(sig));
    head.text("\nthread: ").number(static_cast<long long>(syscall(SYS_gettid)));
    head.text("\noption: ").number(g_option).text("\nbacktrace:\n");
    ssize_t ignored = write(fd.Get(), head.str(), head.size());
    (void)ignored;
    void *frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    // Writes the frames straight to the file, one per line.
    backtrace_symbols_fd(frames, count, fd.Get());
}

int IndexOf(int sig)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig)
            return i;
    return -1;
}

void OnFatalSignal(int sig)
{
    // The dump's calls may change errno; it is put back before the signal goes on.
    const int saved = errno;
    WriteDump(sig);
    // Read once into a local, so the pointer tested is the one called.
    if (void (*step)() = g_lastStep)
        step();
    // Give the signal its usual course: the earlier handler, else the
    // default action when the faulting instruction runs again (or on raise).
    const int i = IndexOf(sig);
    // -1 only for a signal outside kSignals, which falls back to the default action.
    if (i >= 0)
        sigaction(sig, &g_previous[i], nullptr);
    else
        signal(sig, SIG_DFL);
    errno = saved;
    // SA_NODEFER leaves the signal unblocked here, so it is delivered to the restored action at
    // once.
    raise(sig);
}
} // namespace

bool start()
{
    if (g_started)
        return true;
    // backtrace loads its unwinder on first use, which may allocate: do that
    // here, not in the handler.
    void *warm[2];
    backtrace(warm, 2);
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        // On a failure the signals already installed get their earlier actions back and start
        // reports false.
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            for (int j = 0; j < i; ++j)
                sigaction(kSignals[j], &g_previous[j], nullptr);
            return false;
        }
    }
    g_started = true;
    return true;
}

void stop()
{
    if (!g_started)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    // A later start saves the then current actions afresh.
    g_started = false;
}

bool isStarted()
{
    return g_started;
}

void setDumpFolder(const std::string &path)
{
    // Cut to kMaxFolder bytes so the copy with its terminator fits g_folder; e.g. a 4000-byte path
    // keeps its first 3800.
    const std::string folder = path.substr(0, kMaxFolder);
    std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
}

std::string dumpFolder()
{
    return g_folder;
}

void setLastStep(void (*step)())
{
    g_lastStep = step;
}

void setOption(int value)
{
    g_option = value;
}

int option()
{
    return g_option;
}

} // namespace rellik
