// Writers of one settings file in several processes and accounts: nothing
// told "written" is lost, a writer that gets on is waited for, a stopped one
// or another account's only for the short bound, and a link stays a link.
#include "ProfileFixture.h"
#include "ProfileWriters.h"
#include "win32/Profile.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace win32;
using namespace profiletest;

namespace {

// The shortest time a write was held, of a few, each told written (-1 when
// one was refused): a lock that stalls writes holds every one of them, a busy
// disk only some.
long QuickestOfWritesInChildren(const std::string &file)
{
    long quickest = -1;
    for (int i = 0; i < 3; ++i) {
        const TimedWrite seen = WriteInChild(file);
        if (!seen.written)
            return -1;
        quickest = quickest < 0 ? seen.ms : std::min(quickest, seen.ms);
    }
    return quickest;
}

// Variables a writer process sets (name and value; a null value removes one).
using Environment = std::vector<std::pair<const char *, const char *>>;

const Environment kWithoutRuntimeFolderOrHome = {
    {"XDG_RUNTIME_DIR", nullptr}, {"XDG_STATE_HOME", nullptr}, {"HOME", nullptr}};

// One of two writers of a table row: the name it writes by (relative to the
// test's folder), the account it runs as and its environment.
struct WriterSide {
    std::string name = "Vorla.ini";
    uid_t uid = kThisUser;
    Environment environment = {};
};

// A writer process that writes `count` keys of its group and reports, write
// by write, which it was told were written ("1") or refused ("0").
class BulkWriter {
public:
    BulkWriter(const fs::path &dir, const WriterSide &side, const std::string &group, int count)
    {
        if (::pipe(m_fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_fds[0]);
            suite::ScopedEnvironment environment;
            for (const auto &variable : side.environment)
                environment.Set(variable.first, variable.second);
            if (!EnterAs(dir, side.uid))
                ::_exit(3);
            std::string told;
            for (int i = 0; i < count; ++i)
                told +=
                    WritePrivateProfileString(group.c_str(), ("k" + std::to_string(i)).c_str(), "v", side.name.c_str())
                        ? '1'
                        : '0';
            ::_exit(::write(m_fds[1], told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : 4);
        }
        ::close(m_fds[1]);
    }
    ~BulkWriter()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_fds[0]);
    }
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;
    // What each write was told; empty when the writer did not end well.
    std::string Told()
    {
        int status = 0;
        const bool ended = m_pid > 0 && suite::WaitForChild(m_pid, &status);
        m_pid = -1;
        if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::string();
        std::string told;
        char buf[512];
        ssize_t n;
        while ((n = ::read(m_fds[0], buf, sizeof(buf))) > 0)
            told.append(buf, static_cast<size_t>(n));
        return told;
    }

private:
    int m_fds[2] = {-1, -1};
    pid_t m_pid = -1;
};

// Two writers of kCount keys each at once: every write told written is in
// the file; none is refused unless `mayRefuse` (a writer that waits for
// another account's gives up after the short bound), and even then each
// gets most of its writes through.
void ExpectBothLoseNothing(const fs::path &dir, const WriterSide &a, const WriterSide &b, bool mayRefuse = false)
{
    constexpr int kCount = 100;
    BulkWriter first(dir, a, "A", kCount), second(dir, b, "B", kCount);
    const std::string told[] = {first.Told(), second.Told()};
    const char *groups[] = {"A", "B"};
    const std::string file = (dir / "Vorla.ini").string();
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE(groups[w]);
        ASSERT_EQ(told[w].size(), size_t(kCount)) << "the writer did not end well";
        const long refused = std::count(told[w].begin(), told[w].end(), '0');
        // A refusal needs the other writer to keep the lock for the whole
        // short bound, which a write of a few milliseconds seldom does.
        EXPECT_GE(kCount - refused, mayRefuse ? kCount / 2 : kCount) << "writes refused";
        int lost = 0;
        for (int i = 0; i < kCount; ++i)
            lost += told[w][size_t(i)] == '1' && !HasProfileKey(file, groups[w], "k" + std::to_string(i));
        EXPECT_EQ(lost, 0) << "writes told written but missing (" << refused << " refused)";
    }
}

} // namespace

// Two programs of this user writing at once lose nothing and refuse nothing,
// wherever (or whether) their private runtime folder is, and whether they
// name the file or a link to it.
TEST_F(ProfileFile, WritersInTwoProcessesLoseNothing)
{
    const fs::path run = m_dir / "run";
    const Environment runtimeFolder = {
        {"XDG_RUNTIME_DIR", run.c_str()}, {"XDG_STATE_HOME", nullptr}, {"HOME", nullptr}};
    struct Row {
        const char *name;
        std::function<void()> lay;
        WriterSide a, b;
    } rows[] = {
        {"runtime folder as the session gives it", [] {}, {}, {}},
        {"no runtime folder and no home",
         [] {},
         {"Vorla.ini", kThisUser, kWithoutRuntimeFolderOrHome},
         {"Vorla.ini", kThisUser, kWithoutRuntimeFolderOrHome}},
        {"runtime folder of mode 0500",
         [&] {
             fs::create_directory(run);
             fs::permissions(run, fs::perms(0500));
         },
         {"Vorla.ini", kThisUser, runtimeFolder},
         {"Vorla.ini", kThisUser, runtimeFolder}},
        {"runtime folder for one program only",
         [&] {
             fs::create_directory(run);
             fs::permissions(run, fs::perms(0700));
         },
         {"Vorla.ini", kThisUser, runtimeFolder},
         {"Vorla.ini", kThisUser, kWithoutRuntimeFolderOrHome}},
        {"one through a link, one by the file's own name",
         [&] {
             fs::create_directory(m_dir / "real");
             fs::create_symlink("real/Settings.ini", m_file);
         },
         {"Vorla.ini", kThisUser},
         {"real/Settings.ini", kThisUser}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto &e : fs::directory_iterator(m_dir))
            fs::remove_all(e.path());
        row.lay();
        ExpectBothLoseNothing(m_dir, row.a, row.b);
    }
    EXPECT_TRUE(fs::is_symlink(m_file)); // the last row's link
}

// Two accounts may share one settings file they both may write (an
// installation folder open to both): their writes exclude each other too.
TEST_F(ProfileFile, WritersOfTwoAccountsLoseNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the second writer as another account";
    put("");
    fs::permissions(m_file, fs::perms(0666));
    fs::permissions(m_dir, fs::perms(0777));
    ExpectBothLoseNothing(m_dir, {"Vorla.ini", kThisUser}, {"Vorla.ini", kOtherUser}, true);
}

// A writer of this user that stopped while it held the lock (a stopped
// program) holds a write for the short bound only; one that holds on far
// longer than a write takes (a deadlocked program, sleeping as the healthy
// do) for the hung bound only. The refusal is said, and the next write
// after the holder goes goes through.
TEST_F(ProfileFile, WriteGivesUpOnAStoppedOrHungWriter)
{
    struct Row {
        const char *name;
        WhileHeld what;
        long boundMs;
    } rows[] = {
        {"stopped", WhileHeld::Stop, kShortBoundMs},
        {"hung", WhileHeld::HoldOn, kHungBoundMs},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        put("[Path]\r\nRecordPath=/old\r\n");
        {
            const HoldingWriter holder(m_dir, row.what);
            ASSERT_TRUE(holder.Held());
            const TimedWrite seen = WriteInChild(m_file);
            EXPECT_FALSE(seen.written);
            EXPECT_TRUE(seen.saidWhy);
            EXPECT_GE(seen.ms, 0);
            EXPECT_LE(seen.ms, row.boundMs + kLatenessMs) << "held that long by a " << row.name << " writer";
            EXPECT_EQ(read("Path", "RecordPath"), "/old");
        }
        EXPECT_TRUE(WritePrivateProfileString("Path", "RecordPath", "/new", m_file.c_str()));
        EXPECT_EQ(read("Path", "RecordPath"), "/new");
    }
}

// A writer of this user that gets on, however slowly (a busy machine, a slow
// disk), is waited for past the short bound: both writes are kept.
TEST_F(ProfileFile, WriteWaitsForASlowWriterOfThisUser)
{
    put("[Path]\r\nRecordPath=/old\r\n");
    HoldingWriter holder(m_dir, WhileHeld::HoldAWhile);
    ASSERT_TRUE(holder.Held());
    const TimedWrite seen = WriteInChild(m_file);
    EXPECT_TRUE(seen.written) << "refused after " << seen.ms << " ms";
    EXPECT_TRUE(holder.Written());
    EXPECT_EQ(read("Path", "RecordPath"), "/new");
    EXPECT_EQ(read("Holder", "k"), "v");
}

// Another account's writer could hold the lock for ever: it is waited for
// the short bound only, running or not.
TEST_F(ProfileFile, WriteGivesUpOnAnotherAccountsWriter)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the holding writer as another account";
    put("[Path]\r\nRecordPath=/old\r\n");
    fs::permissions(m_file, fs::perms(0666));
    fs::permissions(m_dir, fs::perms(0777));
    const HoldingWriter holder(m_dir, WhileHeld::HoldOn, kOtherUser);
    ASSERT_TRUE(holder.Held());
    const TimedWrite seen = WriteInChild(m_file);
    EXPECT_FALSE(seen.written);
    EXPECT_TRUE(seen.saidWhy);
    EXPECT_LE(seen.ms, kShortBoundMs + kLatenessMs) << "held that long by another account";
    EXPECT_EQ(read("Path", "RecordPath"), "/old");
}

namespace {

// A process holding an exclusive flock on `path` (as `uid` when not
// kThisUser) until destroyed.
class FlockHolder : public LockHoldingProcess {
public:
    FlockHolder(const std::string &path, int openFlags, uid_t uid)
        : LockHoldingProcess([&] {
              // Opened first: what counts is who holds the lock, not who may
              // walk to it.
              const int fd = ::open(path.c_str(), openFlags | O_CLOEXEC, 0600);
              return fd >= 0 &&
                     (uid == kThisUser || (::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0)) &&
                     ::flock(fd, LOCK_EX) == 0;
          })
    {}
};

} // namespace

// Settings writes do not wait for locks that anyone who may list the folder
// can take: a lock on the folder holds a write for no time at all (not even
// the short bound).
TEST_F(ProfileFile, LockOnTheFolderDoesNotStallWrites)
{
    const FlockHolder holder(m_dir.string(), O_RDONLY | O_DIRECTORY, kThisUser);
    ASSERT_TRUE(holder.Held());
    const long quickest = QuickestOfWritesInChildren(m_file);
    EXPECT_GE(quickest, 0) << "a write was refused";
    EXPECT_LT(quickest, kShortBoundMs) << "held by a lock on the folder";
    EXPECT_EQ(read("Path", "RecordPath"), "/new");
}

TEST_F(ProfileFile, LockOnTheFolderByAnotherAccountDoesNotStallWrites)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hold the folder's lock as another account";
    const FlockHolder holder(m_dir.string(), O_RDONLY | O_DIRECTORY, kOtherUser);
    ASSERT_TRUE(holder.Held());
    const long quickest = QuickestOfWritesInChildren(m_file);
    EXPECT_GE(quickest, 0) << "a write was refused";
    EXPECT_LT(quickest, kShortBoundMs) << "held by another account's lock on the folder";
    EXPECT_EQ(read("Path", "RecordPath"), "/new");
}

namespace {

int Mode(const std::string &path)
{
    return static_cast<int>(fs::status(path).permissions());
}

} // namespace

// Those who may write the file may open its lock, nobody else: a reader
// could otherwise hold a shared lock and stall the writers.
TEST_F(ProfileFile, LockFileIsOpenToTheFileWritersOnly)
{
    struct Row {
        fs::perms file, lock;
        // Files only root may write as they are: their lock stays open to
        // its owner, or every later write would be refused.
        bool rootOnly = false;
    } rows[] = {
        {fs::perms(0644), fs::perms(0600)},       {fs::perms(0664), fs::perms(0660)},
        {fs::perms(0666), fs::perms(0666)},       {fs::perms(0640), fs::perms(0600)},
        {fs::perms(0444), fs::perms(0600), true}, {fs::perms(0464), fs::perms(0660), true},
    };
    const std::string lock = ProfileWriteLockPath(m_file);
    EXPECT_EQ(lock, m_file + ".lock");
    int needRoot = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.file));
        if (row.rootOnly && ::geteuid() != 0) {
            ++needRoot;
            continue;
        }
        fs::remove(lock);
        put("[A]\nx=1\n");
        fs::permissions(m_file, row.file);
        ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", m_file.c_str()));
        EXPECT_EQ(Mode(lock), static_cast<int>(row.lock));
        // Changed with the file's.
        fs::permissions(m_file, fs::perms(0600));
        ASSERT_TRUE(WritePrivateProfileString("A", "y", "3", m_file.c_str()));
        EXPECT_EQ(Mode(lock), 0600);
    }
    // Made with the first write, before the file: as the file is made then.
    {
        const ScopedUmask groupWrites(002);
        fs::remove(lock);
        fs::remove(m_file);
        ASSERT_TRUE(WritePrivateProfileString("A", "y", "1", m_file.c_str()));
        EXPECT_EQ(Mode(m_file), 0664);
        EXPECT_EQ(Mode(lock), 0660);
    }
    if (needRoot > 0)
        GTEST_SKIP() << needRoot << " rows of files only root may write need root";
}

// Where no lock can be had, a write is refused and said, never written
// unlocked (where another writer would lose it or lose its own).
TEST_F(ProfileFile, WriteWithoutALockIsRefusedAndSaid)
{
    const std::string lock = m_file + ".lock";
    struct Row {
        const char *name;
        std::function<void()> lay;
    } rows[] = {
        {"lock file is a folder", [&] { fs::create_directory(lock); }},
        {"lock file is a link", [&] { fs::create_symlink(m_dir / "elsewhere", lock); }},
        {"lock file is a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(lock);
        put("[Path]\r\nRecordPath=/old\r\n");
        row.lay();
        const TimedWrite seen = WriteInChild(m_file);
        EXPECT_FALSE(seen.written);
        EXPECT_TRUE(seen.saidWhy);
        EXPECT_EQ(read("Path", "RecordPath"), "/old");
        EXPECT_FALSE(fs::exists(m_dir / "elsewhere"));
    }
}

// A "Vorla.ini" that is a link stays one: writes go to (and lock by) the
// file it names, so a later change of that file still reaches the programs.
// Another account's link is followed only where nobody else could have put
// it: one planted in a folder others may write would have the user's lines
// added to a file of its choosing, or that file made.
TEST_F(ProfileFile, ALinkedSettingsFileStaysALink)
{
    const fs::path real = m_dir / "real";
    const fs::path notes = real / "notes.txt";
    // Who put the link and into what folder, and who writes through it;
    // kThisUser: this user, as made. A writer of another account is given
    // the target's folder.
    struct Placing {
        uid_t linkOwner = kThisUser;
        mode_t folderMode = 0755;
        uid_t folderOwner = kThisUser;
        uid_t writer = kThisUser;
    };
    struct Row {
        const char *name;
        std::function<void()> lay;
        fs::path target;
        Placing placing = {};
        bool followed = true;
    } rows[] = {
        {"relative link", [&] { fs::create_symlink("real/Settings.ini", m_file); }, real / "Settings.ini"},
        {"absolute link", [&] { fs::create_symlink(real / "Settings.ini", m_file); }, real / "Settings.ini"},
        {"link to a link",
         [&] {
             fs::create_symlink("Settings.ini", real / "Middle.ini");
             fs::create_symlink("real/Middle.ini", m_file);
         },
         real / "Settings.ini"},
        {"link to a file not there yet", [&] { fs::create_symlink("real/New.ini", m_file); }, real / "New.ini"},
        {"another account's link in its own folder",
         [&] { fs::create_symlink("real/Settings.ini", m_file); },
         real / "Settings.ini",
         {kOtherUser, 0755, kOtherUser}},
        // The system follows this one; a writer does not.
        {"another account's link in a folder open to all",
         [&] { fs::create_symlink(notes, m_file); },
         notes,
         {kOtherUser, 0777, kThisUser},
         false},
        {"another account's link in a sticky folder open to all",
         [&] { fs::create_symlink("real/New.ini", m_file); },
         real / "New.ini",
         {kOtherUser, 01777, kThisUser},
         false},
        {"another account's link in its own sticky folder open to all",
         [&] { fs::create_symlink(notes, m_file); },
         notes,
         {kOtherUser, 01777, kOtherUser},
         false},
        // Root's own links aside, the system's rule holds for root's too.
        {"root's link in a sticky folder open to all of the writer's",
         [&] { fs::create_symlink(notes, m_file); },
         notes,
         {0, 01777, kOtherUser, kOtherUser},
         false},
    };
    int needRoot = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const bool planted = row.placing.linkOwner != kThisUser || row.placing.folderOwner != kThisUser ||
                             row.placing.writer != kThisUser;
        if (planted && ::geteuid() != 0) {
            ++needRoot;
            continue;
        }
        fs::remove_all(real);
        fs::remove(m_file);
        ASSERT_EQ(::chown(m_dir.c_str(), ::geteuid(), ::getegid()), 0);
        fs::create_directory(real);
        if (row.target.filename() == "Settings.ini")
            std::ofstream(row.target) << "[Path]\nRecordPath=/old\n";
        std::ofstream(notes) << "my notes\n";
        row.lay();
        if (row.placing.linkOwner != kThisUser) {
            ASSERT_EQ(::lchown(m_file.c_str(), row.placing.linkOwner, row.placing.linkOwner), 0);
        }
        if (row.placing.folderOwner != kThisUser) {
            ASSERT_EQ(::chown(m_dir.c_str(), row.placing.folderOwner, row.placing.folderOwner), 0);
        }
        if (row.placing.writer != kThisUser) {
            ASSERT_EQ(::chown(real.c_str(), row.placing.writer, row.placing.writer), 0);
            ASSERT_EQ(::chown(notes.c_str(), row.placing.writer, row.placing.writer), 0);
        }
        ASSERT_EQ(::chmod(m_dir.c_str(), row.placing.folderMode), 0);
        const fs::path link = fs::read_symlink(m_file);
        const bool targetWasThere = fs::exists(row.target);
        if (!row.followed) {
            if (row.placing.writer == kThisUser) {
                EXPECT_EQ(ProfileWriteLockPath(m_file), "");
            }
            const TimedWrite seen = WriteInChild(m_file, row.placing.writer);
            EXPECT_FALSE(seen.written);
            EXPECT_TRUE(seen.saidWhy);
            EXPECT_EQ(fs::read_symlink(m_file), link);
            EXPECT_EQ(fs::exists(row.target), targetWasThere);
            EXPECT_FALSE(fs::exists(row.target.string() + ".lock"));
            std::ifstream in(notes);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "my notes\n");
            continue;
        }
        EXPECT_EQ(ProfileWriteLockPath(m_file), row.target.string() + ".lock");
        ASSERT_TRUE(WritePrivateProfileString("Path", "RecordPath", "/a", m_file.c_str()));
        ASSERT_TRUE(WritePrivateProfileString("Path", "SnapPath", "/s", m_file.c_str()));
        ASSERT_TRUE(fs::is_symlink(m_file));
        EXPECT_EQ(fs::read_symlink(m_file), link);
        EXPECT_TRUE(HasProfileKey(row.target.string(), "Path", "SnapPath"));
        std::ofstream(row.target) << "[Path]\nRecordPath=/changed\n";
        EXPECT_EQ(read("Path", "RecordPath"), "/changed");
    }
    ASSERT_EQ(::chown(m_dir.c_str(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    // A loop leads nowhere: refused, and the links stay.
    fs::remove(m_file);
    fs::create_symlink("Vorla.ini", m_file);
    EXPECT_FALSE(WritePrivateProfileString("Path", "RecordPath", "/a", m_file.c_str()));
    EXPECT_TRUE(fs::is_symlink(m_file));
    if (needRoot > 0)
        GTEST_SKIP() << needRoot << " rows of another account's link need root to lay it";
}

// Writers killed before their rename leave temporary files; the next write
// clears them.
TEST_F(ProfileFile, NextWriteRemovesTemporariesOfKilledWriters)
{
    put("[A]\nkeep=1\n");
    for (int round = 0; round < 3; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                WritePrivateProfileString("Child", "k", std::to_string(i).c_str(), m_file.c_str());
        }
        // Let it get into its writes, then kill it at an arbitrary point.
        ASSERT_TRUE(suite::SpinUntil([&] { return HasProfileKey(m_file, "Child", "k"); }));
        ::usleep(2000 * (round + 1));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(WritePrivateProfileString("A", "after", "1", m_file.c_str()));
    EXPECT_EQ(LeftBeside(), "");
    EXPECT_EQ(read("A", "keep"), "1");
    EXPECT_EQ(read("A", "after"), "1");
}

// The temporary file of a writer that still runs is its own until it
// renames it; only those of ended writers go.
TEST_F(ProfileFile, TemporariesOfRunningWritersStay)
{
    put("[A]\nkeep=1\n");
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0)
        for (;;)
            ::pause();
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string live = "Vorla.ini.tmp" + std::to_string(running) + "_7";
    const std::string stale = "Vorla.ini.tmp" + std::to_string(ended) + "_7";
    std::ofstream(m_dir / live) << "[A]\nkeep=1\nnew=1\n";
    std::ofstream(m_dir / stale) << "half";
    const bool written = WritePrivateProfileString("A", "after", "1", m_file.c_str());
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(LeftBeside(), live + "\n");
}
