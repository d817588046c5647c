// The settings lock attacked as its faults were found: by another account
// (opening the lock while it is made, forging its holder record, keeping a
// lock only root can remove), and by a read-only spell of the settings file,
// as a normal user, whom file modes bind.
#include "ProfileFixture.h"
#include "ProfileWriters.h"
#include "win32/Profile.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/HungLockHolder.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/ThreadObeysFileModes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace win32;
using namespace profiletest;

namespace {

int ModeOf(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A step of another account that opens, for reading, a name in the folder
// (1: it got a descriptor). Given a prefix instead of a name, it lists the
// folder until a name with it shows, and from then on tries that name (a
// writer uses its temporary's name again).
std::function<long()> OpenStep(std::string name, std::string prefix = std::string())
{
    const auto tryOpen = [](const char *at) -> long {
        const int fd = ::open(at, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return 0;
        ::close(fd);
        return 1;
    };
    return [name, prefix, tryOpen]() mutable -> long {
        if (!name.empty())
            return tryOpen(name.c_str());
        long got = 0;
        if (DIR *d = ::opendir(".")) {
            while (const dirent *e = ::readdir(d))
                if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) {
                    name = e->d_name;
                    got += tryOpen(e->d_name);
                }
            ::closedir(d);
        }
        return got;
    };
}

} // namespace

// What a write makes beside a settings file closed to other accounts (the
// lock, each temporary) is never open to them, not even for the moment
// between its making and its final mode: a descriptor got then is kept.
// Through the lock's, a read lock refuses every later write; through a
// temporary's, settings closed to that account are read.
TEST_F(ProfileFile, WhatAWriteMakesIsNeverOpenToOthers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to spin as another account";
    // The usual umask: a file made with it may be read by all.
    const ScopedUmask usual(022);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    const std::string lock = m_file + ".lock";
    constexpr int kRounds = 30;
    constexpr int kWritesARound = 5;
    struct Row {
        const char *name;
        std::string spunName, spunPrefix;
        int writes;
    } rows[] = {
        {"the lock, made by the first write", "Vorla.ini.lock", "", 1},
        {"the temporaries", "", "Vorla.ini.tmp", kWritesARound},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        int opened = 0;
        for (int round = 0; round < kRounds; ++round) {
            fs::remove(lock);
            put("[Path]\nRecordPath=/old\n");
            ASSERT_EQ(::chmod(m_file.c_str(), 0600), 0);
            if (row.writes > 1) {
                ASSERT_TRUE(WritePrivateProfileString("Path", "Made", "lock", m_file.c_str()));
            }
            RacingAccount spinner(m_dir, kOtherUser, OpenStep(row.spunName, row.spunPrefix));
            ASSERT_TRUE(spinner.Stepping());
            for (int i = 0; i < row.writes; ++i)
                ASSERT_TRUE(WritePrivateProfileString("Path", "RecordPath", std::to_string(i).c_str(), m_file.c_str()));
            const int got = spinner.Stop();
            ASSERT_GE(got, 0) << "the spinner did not end well";
            opened += got;
        }
        EXPECT_EQ(opened, 0) << "descriptors another account got in " << kRounds << " rounds";
        EXPECT_EQ(ModeOf(lock), 0600);
    }
}

namespace {

// A lock file of another account beside the settings file, open to all.
void LayForeignLock(const std::string &lock, mode_t mode)
{
    std::ofstream(lock).flush();
    ASSERT_EQ(::chown(lock.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(lock.c_str(), mode), 0);
}

} // namespace

// Another account that may open the lock holds it and writes a record naming
// a running process of this user: believed, it would hold each write for the
// longer bounds. The record is believed only in a lock of this user's that
// nobody else may write, so the write waits the short bound only.
TEST_F(ProfileFile, AForgedHolderRecordBuysNoWait)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hold the lock as another account";
    const std::string lock = m_file + ".lock";
    struct Row {
        const char *name;
        std::function<void()> lay;
    } rows[] = {
        {"a lock of another account, open to all", [&] { LayForeignLock(lock, 0666); }},
        // Root opens it all the same.
        {"a lock only another account may write", [&] { LayForeignLock(lock, 0644); }},
        {"this user's lock, open to all as the settings file is",
         [&] { ASSERT_TRUE(WritePrivateProfileString("Path", "Made", "lock", m_file.c_str())); }},
    };
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(lock);
        put("[Path]\r\nRecordPath=/old\r\n");
        ASSERT_EQ(::chmod(m_file.c_str(), 0666), 0);
        row.lay();
        // Its record names this thread of this process: one of this user's, running.
        const suite::HungLockHolder forger(lock, {long(::getpid()), long(::syscall(SYS_gettid))}, kOtherUser);
        ASSERT_TRUE(forger.Holding()) << forger.Why();
        const TimedWrite seen = WriteInChild(m_file);
        EXPECT_FALSE(seen.written);
        EXPECT_TRUE(seen.saidWhy);
        EXPECT_GE(seen.ms, 0);
        EXPECT_LE(seen.ms, kShortBoundMs + kLatenessMs) << "held that long by a forged record";
        EXPECT_EQ(read("Path", "RecordPath"), "/old");
    }
}

// A write refused for a lock of another account that only it or root can
// remove (in a sticky folder open to all) says which file and whose, so the
// user can be told whom to ask.
TEST_F(ProfileFile, ARefusalForAnotherAccountsLockNamesTheFileAndOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to lay a lock of another account";
    const std::string lock = m_file + ".lock";
    struct passwd *account = ::getpwuid(kOtherUser);
    const std::string owner = account ? account->pw_name : "uid " + std::to_string(kOtherUser);
    struct Row {
        const char *name;
        mode_t lockMode;
        bool held;
    } rows[] = {
        {"closed to this user", 0600, false},
        {"held by its owner", 0666, true},
    };
    ASSERT_EQ(::chmod(m_dir.c_str(), 01777), 0);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(lock);
        put("[Path]\r\nRecordPath=/old\r\n");
        ASSERT_EQ(::chmod(m_file.c_str(), 0666), 0);
        LayForeignLock(lock, row.lockMode);
        std::unique_ptr<suite::HungLockHolder> holder;
        if (row.held) {
            holder = std::make_unique<suite::HungLockHolder>(lock, suite::LockHolderRecord(), kOtherUser);
            ASSERT_TRUE(holder->Holding()) << holder->Why();
        }
        const std::string seen = suite::RunInChild([&] {
            suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
            const suite::ThreadObeysFileModes modes;
            if (!modes.Active())
                return std::string("root's file-mode override stayed");
            // The reason is what the user is shown where the setting was changed.
            ProfileRefusal refusal;
            const bool written = WritePrivateProfileString("Path", "RecordPath", "/new", m_file.c_str(), &refusal);
            warnings.Stop();
            const std::string why = refusal.Text();
            const bool reasonNames = why.find(lock) != std::string::npos && why.find(owner) != std::string::npos;
            return std::string(written ? "written" : "refused") +
                   (warnings.Contains(lock, owner) ? ", the log names the lock and its owner"
                                                   : ", the log names neither") +
                   (reasonNames ? ", so does the reason" : ", the reason does not: " + why) +
                   (refusal.kind == ProfileRefusalKind::HeldByOtherAccount ? ", another account's" : ", another kind");
        });
        EXPECT_EQ(seen, "refused, the log names the lock and its owner, so does the reason, another account's");
        EXPECT_EQ(read("Path", "RecordPath"), "/old");
    }
}

namespace {

// Runs `body` in a child as a normal user, whom file modes bind: as root, as
// the other account, with the folder and what is in it handed to it first;
// otherwise as this user. The child works in the folder by relative names.
std::string RunAsNormalUser(const fs::path &dir, const std::function<std::string()> &body)
{
    const uid_t uid = ::geteuid() == 0 ? kOtherUser : kThisUser;
    if (uid != kThisUser) {
        for (const auto &e : fs::recursive_directory_iterator(dir))
            if (::lchown(e.path().c_str(), uid, uid) != 0)
                return "<cannot hand " + e.path().string() + " over>";
        if (::chown(dir.c_str(), uid, uid) != 0)
            return "<cannot hand the folder over>";
    }
    return suite::RunInChild([&] { return EnterAs(dir, uid) ? body() : std::string("<cannot drop root>"); });
}

} // namespace

// While "Vorla.ini" may not be written (a read-only spell), a write is
// refused and said before the lock is touched; the lock keeps its owner's
// read and write, so the writes after the spell go through, and a lock left
// closed to its owner by an earlier version is mended by the next write.
TEST_F(ProfileFile, AReadOnlySpellLeavesNothingBroken)
{
    put("[Path]\r\nRecordPath=/old\r\n");
    const std::string seen = RunAsNormalUser(m_dir, [] {
        const char *file = "Vorla.ini";
        const char *lock = "Vorla.ini.lock";
        suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
        std::string out;
        const auto write = [&](const char *value) {
            const bool written = WritePrivateProfileString("Path", "RecordPath", value, file);
            std::string now;
            ReadProfileValue(file, "Path", "RecordPath", &now);
            char mode[16];
            std::snprintf(mode, sizeof(mode), "%04o", ModeOf(lock) < 0 ? 07777 : ModeOf(lock));
            out += std::string(written ? "written " : "refused ") + now + " lock " +
                   (ModeOf(lock) < 0 ? "none" : mode) + "; ";
        };
        ::chmod(file, 0444);
        write("/spell");
        out += warnings.Contains("Vorla.ini", "may not be written") ? "said; " : "silent; ";
        ::chmod(file, 0644);
        write("/a");
        ::chmod(file, 0444);
        write("/spell");
        ::chmod(file, 0644);
        write("/b");
        write("/c");
        write("/d");
        ::chmod(lock, 0);
        write("/e");
        return out;
    });
    if (seen == "<cannot drop root>")
        GTEST_SKIP() << "root cannot become a normal user here, and root ignores file modes";
    EXPECT_EQ(seen, "refused /old lock none; said; "
                    "written /a lock 0600; "
                    "refused /a lock 0600; "
                    "written /b lock 0600; written /c lock 0600; written /d lock 0600; "
                    "written /e lock 0600; ");
}

namespace {

std::string BytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Another account links a file of the user's as "Vorla.ini.lock" before the
// lock is made, in a program folder it may write: the user's next write is
// refused and said before the lock is changed or written through, so the
// linked file keeps its mode (a lock's would be 0600 or 0666) and its bytes
// (the head would become the holder record). Once the link is gone, the
// writes go through again.
TEST_F(ProfileFile, AFileLinkedAsTheLockIsNeverWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two accounts";
    const Account &user = kMemberA;
    const fs::path home = m_dir / "home";
    const fs::path key = home / "key.pem";
    const std::string lock = m_file + ".lock";
    const std::string keyText = "-----BEGIN PRIVATE KEY-----\nthe user's own secret\n";
    struct Row {
        const char *name;
        mode_t folder;   // the program folder's
        mode_t settings; // Vorla.ini's
        mode_t linked;   // the user's file linked as the lock
        bool byIntruder; // linked by the other account itself; else by root for it
    } rows[] = {
        {"a 0400 file, in a folder open to all", 0777, 0600, 0400, false},
        {"a 0000 file, in a sticky folder open to all", 01777, 0600, 0000, false},
        {"a 0600 file, beside a settings file open to all", 0777, 0666, 0600, false},
        // What the system lets it link: a file it may read and write.
        {"a 0666 file, linked by the other account", 01777, 0600, 0666, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(home);
        fs::remove(lock);
        fs::create_directory(home);
        ASSERT_TRUE(Give(home, user.uid, user.gid, 0755));
        std::ofstream(key, std::ios::binary) << keyText;
        ASSERT_TRUE(Give(key, user.uid, user.gid, row.linked));
        put("[Path]\nRecordPath=/old\n");
        ASSERT_TRUE(Give(m_file, user.uid, user.gid, row.settings));
        ASSERT_TRUE(Give(m_dir, 0, 0, row.folder));
        if (row.byIntruder) {
            ASSERT_EQ(
                RunAs(m_dir, kIntruder,
                      [] { return std::string(::link("home/key.pem", "Vorla.ini.lock") == 0 ? "linked" : "no"); }),
                "linked");
        } else {
            ASSERT_EQ(::link(key.c_str(), lock.c_str()), 0);
        }
        const std::string seen = RunAs(m_dir, user, [] {
            suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
            ProfileRefusal refusal;
            const bool written = WritePrivateProfileString("Path", "RecordPath", "/new", "Vorla.ini", &refusal);
            warnings.Stop();
            return std::string(written ? "written" : "refused") +
                   (refusal.kind == ProfileRefusalKind::StrayLock ? ", a planted lock" : ", another kind") +
                   (warnings.Contains("Vorla.ini.lock") ? ", said" : ", silent");
        });
        EXPECT_EQ(seen, "refused, a planted lock, said");
        EXPECT_EQ(ModeOf(key.string()), static_cast<int>(row.linked));
        EXPECT_EQ(BytesOf(key), keyText);
        EXPECT_EQ(read("Path", "RecordPath"), "/old");

        fs::remove(lock);
        EXPECT_EQ(RunAs(m_dir, user,
                        [] {
                            return std::string(WritePrivateProfileString("Path", "RecordPath", "/new", "Vorla.ini")
                                                   ? "written"
                                                   : "refused");
                        }),
                  "written");
        EXPECT_EQ(read("Path", "RecordPath"), "/new");
    }
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
}

namespace {

// A step of another account that links a file of the user's in as the
// lock and takes the link away again (1: it made the link): a write that
// opens the link and counts the file's links only after it was taken away
// sees one.
long FlipLinkedLock()
{
    ::unlink("Vorla.ini.lock");
    return ::link("home/key.pem", "Vorla.ini.lock") == 0 ? 1 : 0;
}

// `writes` writes of the user in the folder while `flip` links a file in
// as the lock and takes it away again, as fast as it can (run by `flipper`,
// an account of its own): "<n> of <writes> written, <m> links made", or
// empty when no link was made.
std::string WritesWhileLinksFlip(const fs::path &dir, const Account &user, int writes, uid_t flipper,
                                 std::function<long()> flip)
{
    RacingAccount racer(dir, flipper, std::move(flip));
    if (!racer.Getting())
        return std::string();
    const std::string told = RunAs(
        dir, user,
        [writes] {
            int written = 0;
            for (int i = 0; i < writes; ++i)
                written += WritePrivateProfileString("Path", "RecordPath", std::to_string(i).c_str(), "Vorla.ini");
            return std::to_string(written) + " of " + std::to_string(writes) + " written";
        },
        120000);
    const long flips = racer.Stop();
    return flips > 0 ? told + ", " + std::to_string(flips) + " links made" : std::string();
}

} // namespace

// The same file linked in as the lock and taken away again, over and over,
// while the user writes (a folder open to all): however the count of its
// links changes between the open and the judgement, the file keeps its mode
// and bytes. It is one the other account may read and write, as the system
// lets it link only such a file; its bytes would be its own to spoil, its
// mode not.
TEST_F(ProfileFile, AFileLinkedInAndOutAsTheLockIsNeverWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two accounts";
    const Account &user = kMemberA;
    const fs::path home = m_dir / "home";
    const fs::path key = home / "key.pem";
    const std::string keyText = "-----BEGIN PRIVATE KEY-----\nthe user's own secret\n";
    constexpr int kWrites = 5000;
    fs::create_directory(home);
    ASSERT_TRUE(Give(home, user.uid, user.gid, 0755));
    std::ofstream(key, std::ios::binary) << keyText;
    ASSERT_TRUE(Give(key, user.uid, user.gid, 0666));
    put("[Path]\nRecordPath=/old\n");
    ASSERT_TRUE(Give(m_file, user.uid, user.gid, 0600));
    ASSERT_TRUE(Give(m_dir, 0, 0, 0777));
    const std::string told = WritesWhileLinksFlip(m_dir, user, kWrites, kIntruder.uid, FlipLinkedLock);
    ASSERT_FALSE(told.empty()) << "no link was made";
    SCOPED_TRACE(told);
    EXPECT_EQ(BytesOf(key), keyText);
    EXPECT_EQ(ModeOf(key.string()), 0666);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
}

namespace {

constexpr const char *kClearedRecord = "          0           0\n";
// What a writer killed while it held the lock left.
constexpr const char *kKilledRecord = "       4321        4321\n";

} // namespace

// The user's own lock holding what no writer leaves (a program killed while
// it wrote one, a file system mended after a crash, an editor's save): in a
// folder where no other account may put a name, nobody else can have put it
// there, so the write takes it and leaves a lock's record in it. That is
// also a folder only its group may write besides the user, where that group
// is the user's primary group and no other account can be in it (a private
// group, under umask 002). In a folder open to all, or to a group another
// account may be in, it could be a file of the user's that another account
// moved there: the write is refused before anything is changed through it,
// and the refusal names the lock, for the user to remove.
TEST_F(ProfileFile, AnOwnLockWithLeftoversIsTakenWhereNobodyElsePutsNames)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as a normal user in a folder of its own";
    const Account &user = kMemberA;
    // The user's uid and gid are no account's here; run with nobody's
    // primary group as its own, the user shares that group with nobody.
    const struct passwd *nobody = ::getpwuid(kIntruder.uid);
    ASSERT_NE(nobody, nullptr) << "needs the account " << kIntruder.uid << " in the account database";
    const Account userOfNobodysGroup{user.uid, nobody->pw_gid, {}};
    const std::string lock = m_file + ".lock";
    const std::string leftovers[] = {
        std::string(25, '\0'), // zero bytes past a record's size
        "         42",
        "left by an editor\n",
        std::string(kClearedRecord) + "x",
    };
    struct Folder {
        const char *name;
        const Account &user;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool taken;
    } folders[] = {
        {"the user's own folder", user, user.uid, user.gid, 0755, true},
        {"the user's own folder open to the user's primary group alone", user, user.uid, user.gid, 0775, true},
        {"the user's folder open to the primary group of another account", userOfNobodysGroup, user.uid,
         userOfNobodysGroup.gid, 0775, false},
        {"the user's folder open to a group not the user's primary one", user, user.uid, kSharedGroup, 0775, false},
        {"a folder open to all", user, 0, user.gid, 0777, false},
    };
    for (const auto &folder : folders) {
        for (const std::string &left : leftovers) {
            SCOPED_TRACE(std::string(folder.name) + ", a lock of " + std::to_string(left.size()) + " bytes");
            fs::remove(lock);
            put("[Path]\nRecordPath=/old\n");
            ASSERT_TRUE(Give(m_file, user.uid, folder.user.gid, 0644));
            std::ofstream(lock, std::ios::binary) << left;
            ASSERT_TRUE(Give(lock, user.uid, folder.user.gid, 0600));
            ASSERT_TRUE(Give(m_dir, folder.owner, folder.group, folder.mode));
            const std::string seen = RunAs(m_dir, folder.user, [] {
                ProfileRefusal refusal;
                if (WritePrivateProfileString("Path", "RecordPath", "/new", "Vorla.ini", &refusal))
                    return std::string("written");
                return std::string("refused") +
                       (refusal.kind == ProfileRefusalKind::StrayLock ? ", a stray lock" : ", another kind") +
                       (refusal.file == "Vorla.ini.lock" ? ", named" : ", naming " + refusal.file);
            });
            if (folder.taken) {
                EXPECT_EQ(seen, "written");
                EXPECT_EQ(BytesOf(lock), kClearedRecord);
                EXPECT_EQ(read("Path", "RecordPath"), "/new");
            } else {
                EXPECT_EQ(seen, "refused, a stray lock, named");
                EXPECT_EQ(BytesOf(lock), left);
                EXPECT_EQ(read("Path", "RecordPath"), "/old");
            }
            EXPECT_EQ(ModeOf(lock), 0600);
        }
    }
    ASSERT_TRUE(Give(m_dir, 0, 0, 0755));
}

namespace {

// The first write of `account` in the folder, cut off at its lock's record:
// "cut off", or how it ended instead.
std::string CutOffFirstWrite(const fs::path &dir, const Account &account)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!EnterAs(dir, account) || !CutOffAtPositionedWrites())
            ::_exit(2);
        ::_exit(WritePrivateProfileString("Path", "RecordPath", "/cut", "Vorla.ini") ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || !suite::WaitForChild(child, &status))
        return "no child, or it hung";
    return WIFEXITED(status) && WEXITSTATUS(status) == kCutOffStatus ? "cut off"
                                                                     : "ended with status " + std::to_string(status);
}

} // namespace

// A first write cut off at its lock (killed, or the system gone down before
// the lock's record reached the disk) leaves it empty or holding zero bytes
// up to a record's size, in a folder other accounts may write too: the
// writers take it as theirs, and the next write, the user's own or that of
// another member of the shared group, leaves a record in it.
TEST_F(ProfileFile, ALockACutOffFirstWriteLeftIsTaken)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two accounts";
    const std::string lock = m_file + ".lock";
    struct Folder {
        const char *name;
        gid_t group;  // the folder's
        mode_t mode;  // the folder's
        gid_t made;   // the group of what is made in it
        mode_t file;  // the settings file's mode
        mode_t given; // the lock's, given by the first write
        const Account &next;
    } folders[] = {
        {"an installer's folder open to all", 0, 0777, kMemberA.gid, 0644, 0600, kMemberA},
        {"a setgid folder of a group two accounts share", kSharedGroup, 02775, kSharedGroup, 0664, 0660, kMemberB},
    };
    struct Left {
        const char *name;
        std::optional<std::string> bytes; // none: what a first write cut off at its record leaves
    } lefts[] = {
        {"24 zero bytes", std::string(24, '\0')},
        {"nothing", std::string()},
        {"a first write cut off at its record", std::nullopt},
    };
    for (const auto &folder : folders) {
        for (const auto &left : lefts) {
            SCOPED_TRACE(std::string(folder.name) + ", " + left.name);
            fs::remove(lock);
            put("[Path]\nRecordPath=/old\n");
            ASSERT_TRUE(Give(m_file, kMemberA.uid, folder.made, folder.file));
            ASSERT_TRUE(Give(m_dir, 0, folder.group, folder.mode));
            if (left.bytes) {
                std::ofstream(lock, std::ios::binary) << *left.bytes;
                ASSERT_TRUE(Give(lock, kMemberA.uid, folder.made, folder.given));
            } else {
                ASSERT_EQ(CutOffFirstWrite(m_dir, kMemberA), "cut off");
                EXPECT_EQ(BytesOf(lock), "") << "longer than what was written in it";
            }
            EXPECT_EQ(ModeOf(lock), static_cast<int>(folder.given));
            const std::string seen = RunAs(m_dir, folder.next, [] {
                ProfileRefusal refusal;
                return WritePrivateProfileString("Path", "RecordPath", "/new", "Vorla.ini", &refusal)
                           ? std::string("written")
                           : "refused: " + refusal.Text();
            });
            EXPECT_EQ(seen, "written");
            EXPECT_EQ(BytesOf(lock), kClearedRecord);
            EXPECT_EQ(read("Path", "RecordPath"), "/new");
        }
    }
    ASSERT_TRUE(Give(m_dir, 0, 0, 0755));
}

// Where the system lets any account link any file (fs.protected_hardlinks=0,
// the kernel's own default; root stands in for that account here), the
// user's own lock of another installation is linked in as this folder's lock
// and taken away again, over and over, while the user writes: it passes as
// a lock by what it holds, so it is judged once held, by whether its name
// still leads to it as its one link. It keeps its mode and record, so the
// other installation's writers are never shut out.
TEST_F(ProfileFile, AnotherInstallsLockLinkedInAndOutKeepsItsModeAndRecord)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to link another account's file and to run as a normal user";
    const Account &user = kMemberA;
    constexpr int kWrites = 10000;
    const fs::path other = m_dir / "other";
    const fs::path otherLock = other / "Vorla.ini.lock";
    fs::create_directory(other);
    ASSERT_TRUE(Give(other, user.uid, user.gid, 0755));
    std::ofstream(other / "Vorla.ini", std::ios::binary) << "[Path]\nRecordPath=/other\n";
    ASSERT_TRUE(Give(other / "Vorla.ini", user.uid, user.gid, 0600));
    std::ofstream(otherLock, std::ios::binary) << kKilledRecord;
    ASSERT_TRUE(Give(otherLock, user.uid, user.gid, 0600));
    put("[Path]\nRecordPath=/old\n");
    ASSERT_TRUE(Give(m_file, user.uid, user.gid, 0666));
    ASSERT_TRUE(Give(m_dir, 0, 0, 0777));
    const std::string told = WritesWhileLinksFlip(m_dir, user, kWrites, kThisUser, [] {
        ::unlink("Vorla.ini.lock");
        return ::link("other/Vorla.ini.lock", "Vorla.ini.lock") == 0 ? 1L : 0L;
    });
    ASSERT_FALSE(told.empty()) << "no link was made";
    SCOPED_TRACE(told);
    EXPECT_EQ(ModeOf(otherLock.string()), 0600);
    EXPECT_EQ(BytesOf(otherLock), kKilledRecord);
    EXPECT_EQ(RunAs(other, user,
                    [] {
                        return std::string(WritePrivateProfileString("Path", "RecordPath", "/again", "Vorla.ini")
                                               ? "written"
                                               : "refused");
                    }),
              "written");
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
}
