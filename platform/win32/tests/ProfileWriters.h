// Writer processes for the settings-writer tests: one that holds the lock and
// stops, hangs or takes its time there, one write timed as its caller meets
// it, the move into another account, and stand-ins for a file system that
// refuses changes and for a writer cut off. The bounds are the figures the
// writers promise, as numbers, so that a raised constant fails the tests.
#pragma once

#include "win32/Profile.h"
#include "suite/testing/BusyMachine.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/SpinUntil.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <initializer_list>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <new>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace profiletest {

namespace fs = std::filesystem;

constexpr uid_t kThisUser = static_cast<uid_t>(-1);
// An account of nobody's, for the rows that need a second one (as root).
constexpr uid_t kOtherUser = 65534;

// What a write promises at most while another writer holds the lock: one
// that is stopped, gone or another account's costs a second; one of this
// user that holds on far longer than a write takes is judged hung after five.
constexpr long kShortBoundMs = 1000;
constexpr long kHungBoundMs = 5000;
constexpr long kLatenessMs = suite::kBusyMachineLateness.count();
// How long a slow writer holds the lock: past the short bound even when its
// waiter comes late, and within the hung bound even when the holder does.
constexpr long kSlowHoldMs = 3000;
static_assert(kSlowHoldMs > kShortBoundMs + kLatenessMs && kSlowHoldMs + kLatenessMs < kHungBoundMs,
              "a slow writer is waited for, never judged hung");

// The child's own folder and account: the file is reached by a name relative
// to the folder, so an account that may not walk the path to it still can.
inline bool EnterAs(const fs::path &dir, uid_t uid)
{
    if (::chdir(dir.c_str()) != 0)
        return false;
    return uid == kThisUser ||
           (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0);
}

// Normal accounts for the rows that need more than one besides root, with a
// group two of them share: numeric ids no account here has, each with a
// primary group of its own. File modes bind them.
struct Account {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups; // supplementary
};
constexpr gid_t kSharedGroup = 61000;
inline const Account kMemberA{61001, 61001, {kSharedGroup}};
inline const Account kMemberB{61002, 61002, {kSharedGroup}};
inline const Account kOutsider{61003, 61003, {}};
inline const Account kIntruder{kOtherUser, kOtherUser, {}};

inline bool EnterAs(const fs::path &dir, const Account &account)
{
    return ::chdir(dir.c_str()) == 0 && ::setgroups(account.groups.size(), account.groups.data()) == 0 &&
           ::setresgid(account.gid, account.gid, account.gid) == 0 &&
           ::setresuid(account.uid, account.uid, account.uid) == 0;
}

// Runs `body` in a child as `account`, in `dir` (names relative to it).
inline std::string RunAs(const fs::path &dir, const Account &account, const std::function<std::string()> &body,
                         int timeoutMs = 10000)
{
    return suite::RunInChild(
        [&] { return EnterAs(dir, account) ? body() : std::string("<cannot become the account>"); }, timeoutMs);
}

// Owner, group and mode of a file given to an account.
inline bool Give(const fs::path &path, uid_t uid, gid_t gid, mode_t mode)
{
    return ::lchown(path.c_str(), uid, gid) == 0 && ::chmod(path.c_str(), mode) == 0;
}

inline char StateOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// What a holding writer does while it holds the lock.
enum class WhileHeld { Stop, HoldAWhile, HoldOn };
inline int g_heldPipe = -1;
inline WhileHeld g_whileHeld = WhileHeld::HoldOn;

inline void OnLockHeld()
{
    const char held = 'h';
    if (::write(g_heldPipe, &held, 1) != 1)
        ::_exit(6);
    switch (g_whileHeld) {
    case WhileHeld::Stop:
        ::raise(SIGSTOP);
        break;
    case WhileHeld::HoldAWhile:
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowHoldMs));
        break;
    case WhileHeld::HoldOn:
        for (;;)
            ::pause();
    }
}

// A writer process of "[Holder] k" that stops, or holds on, once it holds
// the lock; killed when destroyed.
class HoldingWriter {
public:
    HoldingWriter(const fs::path &dir, WhileHeld what, uid_t uid = kThisUser)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            if (!EnterAs(dir, uid))
                ::_exit(3);
            g_heldPipe = fds[1];
            g_whileHeld = what;
            win32::SetProfileLockHeldHookForTest(OnLockHeld);
            ::_exit(win32::WritePrivateProfileString("Holder", "k", "v", "Vorla.ini") ? 0 : 1);
        }
        ::close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        m_held = m_pid > 0 && ::poll(&ready, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1;
        ::close(fds[0]);
        if (m_held && what == WhileHeld::Stop)
            m_held = suite::SpinUntil([&] { return StateOf(m_pid) == 'T'; });
    }
    ~HoldingWriter()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    HoldingWriter(const HoldingWriter &) = delete;
    HoldingWriter &operator=(const HoldingWriter &) = delete;
    bool Held() const { return m_held; }
    // Waits for a writer that goes on; true when its write was told written.
    bool Written()
    {
        int status = 0;
        const bool ended = suite::WaitForChild(m_pid, &status);
        m_pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// Sets the process's umask while it lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_saved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_saved); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_saved;
};

// A process that takes a lock (`take`, run in it, true once it holds one)
// and keeps it until destroyed, when it is killed.
class LockHoldingProcess {
public:
    explicit LockHoldingProcess(const std::function<bool()> &take)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const char ok = 'k';
            if (!take() || ::write(ready[1], &ok, 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        m_held = m_pid > 0 && ::read(ready[0], &c, 1) == 1 && c == 'k';
        ::close(ready[0]);
    }
    ~LockHoldingProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    LockHoldingProcess(const LockHoldingProcess &) = delete;
    LockHoldingProcess &operator=(const LockHoldingProcess &) = delete;
    bool Held() const { return m_held; }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// From now on, each of the system calls `calls` of this thread (and of the
// threads it starts) gets `action` instead of running. For a child process
// of its own; false when the filter cannot be set.
inline bool FilterCalls(std::initializer_list<unsigned> calls, unsigned action)
{
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each call found jumps past the others and the allowing return.
    unsigned char after = static_cast<unsigned char>(calls.size());
    for (unsigned call : calls)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, after--, 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Whether `change` of a file of the process's own, which it may otherwise
// make, is refused with EPERM: the proof that a filter holds.
inline bool RefusedOnOwnFile(const std::function<int(int fd)> &change)
{
    const int fd = ::memfd_create("filter-probe", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const bool refused = change(fd) != 0 && errno == EPERM;
    ::close(fd);
    return refused;
}

constexpr unsigned kRefusedWithEperm = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);

// A stand-in for a file system that refuses mode changes: from now on, every
// fchmod of this thread (and of the threads it starts) fails with EPERM.
// For a child process of its own; false when the stand-in does not hold.
inline bool RefuseModeChanges()
{
    return FilterCalls({__NR_fchmod}, kRefusedWithEperm) && RefusedOnOwnFile([](int fd) { return ::fchmod(fd, 0600); });
}

// The same for a file system that refuses to change a file's group (chgrp).
inline bool RefuseGroupChanges()
{
    return FilterCalls({__NR_fchown, __NR_fchownat}, kRefusedWithEperm) &&
           RefusedOnOwnFile([](int fd) { return ::fchown(fd, static_cast<uid_t>(-1), ::getegid()); });
}

// How a process cut off by CutOffAtPositionedWrites ends.
constexpr int kCutOffStatus = 77;

// A stand-in for a process killed, or a system gone down, at its next
// positioned write (pwrite: the lock's record): from now on, this process
// ends there with kCutOffStatus, before the write is made.
inline bool CutOffAtPositionedWrites()
{
    struct sigaction cut {};
    cut.sa_handler = [](int) { ::_exit(kCutOffStatus); };
    return ::sigaction(SIGSYS, &cut, nullptr) == 0 && FilterCalls({__NR_pwrite64}, SECCOMP_RET_TRAP);
}

struct TimedWrite {
    bool written = false;
    long ms = -1;         // how long the caller was held
    bool saidWhy = false; // a warning named the file
};

// One write of [Path] RecordPath, in a child of its own (a lock that never
// comes must not hold the test), timed as its caller meets it; as another
// account `uid`, by the file's name in its folder.
inline TimedWrite WriteInChild(const std::string &file, uid_t uid = kThisUser)
{
    const std::string out = suite::RunInChild(
        [&] {
            const fs::path path(file);
            if (uid != kThisUser && !EnterAs(path.parent_path(), uid))
                return std::string("<cannot become the writer>");
            const std::string name = uid == kThisUser ? file : path.filename().string();
            suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
            const auto start = std::chrono::steady_clock::now();
            const bool ok = win32::WritePrivateProfileString("Path", "RecordPath", "/new", name.c_str());
            const auto held = std::chrono::steady_clock::now() - start;
            warnings.Stop();
            return std::string(ok ? "written " : "refused ") +
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(held).count()) +
                   (warnings.Contains(name) ? " said" : " silent");
        },
        60000);
    std::istringstream in(out);
    std::string written, said;
    TimedWrite seen;
    in >> written >> seen.ms >> said;
    seen.written = written == "written";
    seen.saidWhy = said == "said";
    return seen;
}

// A process of another account that repeats `step` in the folder as fast as
// it can until stopped; each step tells how many of its attempts got what
// they tried for (a descriptor, a link, a swap), and those are counted.
class RacingAccount {
public:
    RacingAccount(const fs::path &dir, uid_t uid, std::function<long()> step)
    {
        void *shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        m_shared = new (shared) Shared();
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!EnterAs(dir, uid))
                ::_exit(3);
            while (!m_shared->stop.load(std::memory_order_relaxed)) {
                m_shared->got += step();
                ++m_shared->steps;
            }
            ::_exit(0);
        }
    }
    ~RacingAccount()
    {
        Stop();
        if (m_shared)
            ::munmap(m_shared, sizeof(Shared));
    }
    RacingAccount(const RacingAccount &) = delete;
    RacingAccount &operator=(const RacingAccount &) = delete;

    // Waits until it took a step.
    bool Stepping() const
    {
        return m_pid > 0 && suite::SpinUntil([&] { return m_shared->steps.load() > 0; });
    }
    // Waits until a step got what it tried for.
    bool Getting() const
    {
        return m_pid > 0 && suite::SpinUntil([&] { return m_shared->got.load() > 0; });
    }
    // Stops it; how many attempts got what they tried for (-1: it did not end well).
    long Stop()
    {
        if (m_pid <= 0)
            return -1;
        m_shared->stop = true;
        int status = 0;
        const bool ended = suite::WaitForChild(m_pid, &status);
        m_pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? m_shared->got.load() : -1;
    }

private:
    struct Shared {
        std::atomic<bool> stop{false};
        std::atomic<long> steps{0};
        std::atomic<long> got{0};
    };
    Shared *m_shared = nullptr;
    pid_t m_pid = -1;
};

} // namespace profiletest
