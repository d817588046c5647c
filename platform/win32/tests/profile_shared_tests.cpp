// A settings file in a program folder several accounts may write, attacked as
// its faults were found: by members of the file's group, who must keep using
// it after each other's writes, and by another account that swaps the file's
// name for a link of its own while the user writes.
#include "ProfileFixture.h"
#include "ProfileWriters.h"
#include "win32/Profile.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace win32;
using namespace profiletest;

namespace {

std::string BytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One account's turn at the shared file: it reads what the one before it
// wrote, then writes its own key. "<name>: read <value>, written" or
// ", refused <kind>".
std::string Turn(const fs::path &dir, const Account &account, const char *name, const char *readKey)
{
    return RunAs(dir, account, [&] {
        std::string out = std::string(name) + ":";
        if (readKey) {
            char value[64];
            GetPrivateProfileString("Shared", readKey, "<default>", value, sizeof(value), "Vorla.ini");
            out += std::string(" read ") + value + ",";
        }
        ProfileRefusal refusal;
        if (WritePrivateProfileString("Shared", name, "1", "Vorla.ini", &refusal))
            return out + " written";
        return out + " refused " +
               (refusal.kind == ProfileRefusalKind::ReadOnly ? "as not its to write" : "otherwise") + ": " +
               refusal.why;
    });
}

struct Ownership {
    uid_t uid = 0;
    gid_t gid = 0;
    int mode = -1;
};

Ownership OwnershipOf(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return Ownership();
    return {st.st_uid, st.st_gid, static_cast<int>(st.st_mode & 07777)};
}

// What a write that meets a refused change has made by then: the lock, or
// the file's next content beside a lock another member's write made.
struct Made {
    const char *name;
    bool lockMadeBefore;
};
constexpr Made kWhatAWriteMakes[] = {
    {"the lock this write makes", false},
    {"the file's next content", true},
};

// The start of a row of kWhatAWriteMakes: "Vorla.ini" of `owner` with `mode`
// and the shared group, in a 0775 folder of that group, with no lock, or
// with the one that the write of `lockMaker` (its key `lockKey`) made.
void ShareFile(const Made &row, const fs::path &dir, const std::string &file, uid_t owner, mode_t mode,
               const Account &lockMaker, const char *lockKey)
{
    fs::remove(file + ".lock");
    std::ofstream(file, std::ios::binary) << "[Shared]\nSince=install\n";
    ASSERT_TRUE(Give(file, owner, kSharedGroup, mode));
    ASSERT_TRUE(Give(dir, 0, kSharedGroup, 0775));
    if (row.lockMadeBefore) {
        ASSERT_EQ(Turn(dir, lockMaker, lockKey, "Since"), std::string(lockKey) + ": read install, written");
    }
}

} // namespace

// Two members of one group share a settings file of that group in a folder
// of that group without the setgid bit (an installer's root:G 0775): a write
// keeps the file's group and mode, so after either one's write the other
// still reads and writes it.
TEST_F(ProfileFile, GroupMembersKeepSharingTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two members of a group";
    const std::string lock = m_file + ".lock";
    struct Row {
        const char *name;
        mode_t mode;
        uid_t owner;
        bool ownGroupLock = false; // a lock of A's own group left by an earlier write
    } rows[] = {
        {"an installer's file open to the group, read by all", 0664, 0},
        {"an installer's file open to the group alone", 0660, 0},
        {"a member's file open to the group alone", 0660, kMemberA.uid},
        {"the other member's file open to the group, read by all", 0664, kMemberB.uid},
        {"a member's file beside a lock of that member's own group", 0660, kMemberA.uid, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(lock);
        put("[Shared]\nSince=install\n");
        ASSERT_TRUE(Give(m_file, row.owner, kSharedGroup, row.mode));
        ASSERT_TRUE(Give(m_dir, 0, kSharedGroup, 0775));
        if (row.ownGroupLock) {
            std::ofstream(lock, std::ios::binary) << "          0           0\n";
            ASSERT_TRUE(Give(lock, kMemberA.uid, kMemberA.gid, 0660));
        }
        const std::string turns[] = {
            Turn(m_dir, kMemberA, "A", "Since"),
            Turn(m_dir, kMemberB, "B", "A"),
            Turn(m_dir, kMemberA, "A2", "B"),
            Turn(m_dir, kMemberB, "B2", "A2"),
        };
        EXPECT_EQ(turns[0], "A: read install, written");
        EXPECT_EQ(turns[1], "B: read 1, written");
        EXPECT_EQ(turns[2], "A2: read 1, written");
        EXPECT_EQ(turns[3], "B2: read 1, written");
        const Ownership now = OwnershipOf(m_file);
        EXPECT_EQ(now.gid, kSharedGroup);
        EXPECT_EQ(now.mode, static_cast<int>(row.mode));
    }
    ASSERT_TRUE(Give(m_dir, 0, 0, 0755));
}

// The owner's own settings file of a group the owner is not in (what
// "install -o user -m 664" or "chown user" as root leave, or a restore that
// kept another machine's groups), in the owner's folder: the owner's write is
// stored, and the file stays the owner's to read and write. It cannot have
// that group any longer: it takes the owner's, which may do no more than
// everyone else, and the log says so.
TEST_F(ProfileFile, AnOwnersWriteIsStoredWhateverTheFilesGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two accounts";
    const Account &owner = kOutsider;
    struct Row {
        const char *name;
        gid_t group;
        mode_t mode, next;
    } rows[] = {
        {"root's group, open to it, read by all", 0, 0664, 0644},
        {"another machine's group, closed to others", kSharedGroup, 0640, 0600},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(m_file + ".lock");
        put("[Shared]\nSince=install\n");
        ASSERT_TRUE(Give(m_file, owner.uid, row.group, row.mode));
        ASSERT_TRUE(Give(m_dir, owner.uid, owner.gid, 0755));
        const std::string seen = RunAs(m_dir, owner, [] {
            suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
            ProfileRefusal refusal;
            const bool written = WritePrivateProfileString("Shared", "Owner", "1", "Vorla.ini", &refusal);
            warnings.Stop();
            char value[64];
            GetPrivateProfileString("Shared", "Owner", "<default>", value, sizeof(value), "Vorla.ini");
            const bool again = WritePrivateProfileString("Shared", "Owner", "2", "Vorla.ini");
            return std::string(written ? "written" : "refused: " + refusal.Text()) + ", read " + value +
                   (again ? ", written again" : ", refused again") +
                   (warnings.Contains("Vorla.ini", "cannot be kept by its owner") ? ", said" : ", silent");
        });
        EXPECT_EQ(seen, "written, read 1, written again, said");
        const Ownership now = OwnershipOf(m_file);
        EXPECT_EQ(now.uid, owner.uid);
        EXPECT_EQ(now.gid, owner.gid);
        EXPECT_EQ(now.mode, static_cast<int>(row.next));
        EXPECT_EQ(read("Shared", "Owner"), "2");
    }
    ASSERT_TRUE(Give(m_dir, 0, 0, 0755));
}

// Another account outside the file's group, whose rights come from being
// nobody in particular, cannot give the next content that group: its write
// is refused for that reason rather than leaving the group with rights it
// did not have (or without those it had); the file's owner writes on.
TEST_F(ProfileFile, AWriteThatWouldShutTheGroupOutIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two accounts";
    put("[Shared]\nSince=install\n");
    ASSERT_TRUE(Give(m_file, kMemberB.uid, kSharedGroup, 0646));
    ASSERT_TRUE(Give(m_dir, 0, 0, 0777));
    const std::string seen = RunAs(m_dir, kOutsider, [] {
        ProfileRefusal refusal;
        const bool written = WritePrivateProfileString("Shared", "Outsider", "1", "Vorla.ini", &refusal);
        return std::string(written ? "written" : "refused") +
               (refusal.kind == ProfileRefusalKind::GroupShared ? ", shared with a group" : ", another kind") +
               (refusal.why.find("group") != std::string::npos ? ", the reason names it" : ", " + refusal.why);
    });
    EXPECT_EQ(seen, "refused, shared with a group, the reason names it");
    const Ownership now = OwnershipOf(m_file);
    EXPECT_EQ(now.uid, kMemberB.uid);
    EXPECT_EQ(now.gid, kSharedGroup);
    EXPECT_EQ(now.mode, 0646);
    EXPECT_EQ(Turn(m_dir, kMemberB, "B", "Since"), "B: read install, written");
    ASSERT_TRUE(Give(m_dir, 0, 0, 0755));
}

// A member of the group writes where the file system refuses mode changes:
// what the write makes (the lock, the file's next content) would keep the
// mode it was made with, for its maker alone, and shut the group out. The
// write is refused and leaves nothing so made, so the other member writes on.
TEST_F(ProfileFile, AModeThatCannotBeGivenLeavesTheGroupWriting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two members of a group";
    for (const auto &row : kWhatAWriteMakes) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(ShareFile(row, m_dir, m_file, 0, 0660, kMemberB, "B0"));
        const std::string seen = RunAs(m_dir, kMemberA, [] {
            if (!RefuseModeChanges())
                return std::string("<mode changes still allowed>");
            ProfileRefusal refusal;
            const bool written = WritePrivateProfileString("Shared", "A", "1", "Vorla.ini", &refusal);
            return std::string(written ? "written" : "refused: ") + refusal.why;
        });
        EXPECT_EQ(seen.substr(0, seen.find(':') + 1), "refused:") << seen;
        EXPECT_NE(seen.find("mode"), std::string::npos) << seen;
        EXPECT_EQ(Turn(m_dir, kMemberB, "B", "Since"), "B: read install, written");
        const Ownership now = OwnershipOf(m_file);
        EXPECT_EQ(now.gid, kSharedGroup);
        EXPECT_EQ(now.mode, 0660);
    }
    ASSERT_TRUE(Give(m_dir, 0, 0, 0755));
}

// A member of the file's group that is not its owner writes where the file
// system refuses to change a file's group: what it makes (the lock, the
// file's next content) would be its own, of its own group, and shut the
// group out, the owner too. Only the owner may narrow the group: the member
// is refused, says so of itself and leaves nothing so made, so the owner
// (a member too) writes after it.
TEST_F(ProfileFile, AMemberThatCannotGiveTheGroupLeavesTheFileShared)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two members of a group";
    const std::string lock = m_file + ".lock";
    for (const auto &row : kWhatAWriteMakes) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(ShareFile(row, m_dir, m_file, kMemberA.uid, 0664, kMemberA, "A0"));
        const std::string seen = RunAs(m_dir, kMemberB, [] {
            if (!RefuseGroupChanges())
                return std::string("<group changes still allowed>");
            suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
            ProfileRefusal refusal;
            const bool written = WritePrivateProfileString("Shared", "B", "1", "Vorla.ini", &refusal);
            warnings.Stop();
            const std::string writer = std::to_string(::geteuid());
            const bool namesItsWriter = refusal.why.find(writer) != std::string::npos &&
                                        refusal.why.find("by its owner") == std::string::npos &&
                                        refusal.why.find("group group") == std::string::npos;
            return std::string(written ? "written" : "refused") +
                   (refusal.kind == ProfileRefusalKind::GroupShared ? ", shared with a group" : ", another kind") +
                   (namesItsWriter ? ", naming its writer" : ", saying: " + refusal.why) +
                   (warnings.Contains("Vorla.ini", writer) ? ", said" : ", silent");
        });
        EXPECT_EQ(seen, "refused, shared with a group, naming its writer, said");
        const Ownership file = OwnershipOf(m_file);
        EXPECT_EQ(file.uid, kMemberA.uid);
        EXPECT_EQ(file.gid, kSharedGroup);
        EXPECT_EQ(file.mode, 0664);
        if (row.lockMadeBefore) {
            EXPECT_EQ(OwnershipOf(lock).uid, kMemberA.uid);
        } else {
            EXPECT_FALSE(fs::exists(lock));
        }
        EXPECT_EQ(Turn(m_dir, kMemberA, "A", "Since"), "A: read install, written");
        EXPECT_EQ(OwnershipOf(m_file).gid, kSharedGroup);
        EXPECT_EQ(OwnershipOf(m_file).mode, 0664);
    }
    ASSERT_TRUE(Give(m_dir, 0, 0, 0755));
}

namespace {

// A step of another account that swaps "Vorla.ini" for a link of its own
// to the user's secret, and back (an atomic exchange of two names, which a
// folder open to all allows; 2: both swaps made). A name its link no longer
// holds (a write replaced it) is put aside, kept, and the link made again.
std::function<long()> SwapStep(const std::string &secret)
{
    const auto isLink = [](const char *name) {
        struct stat st;
        return ::lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
    };
    const auto exchange = [] { return ::renameat2(AT_FDCWD, "lure", AT_FDCWD, "Vorla.ini", RENAME_EXCHANGE) == 0; };
    return [secret, isLink, exchange, kept = 0]() mutable -> long {
        const bool nameIsLure = isLink("Vorla.ini");
        if (isLink("lure"))
            return !nameIsLure && exchange() && exchange() ? 2 : 0;
        if (nameIsLure) {
            exchange(); // the user's file back
        } else {
            if (::rename("lure", ("kept" + std::to_string(kept)).c_str()) == 0)
                ++kept;
            ::symlink(secret.c_str(), "lure");
        }
        return 0;
    };
}

} // namespace

// Another account swaps "Vorla.ini" for its own link to a file of the
// user's, and back, while the user writes a hundred times: the file the
// link rule judged is the one read and replaced, so the settings keep their
// own text and mode, and nothing else is written (the link's target keeps
// its bytes and mode, and nothing is made beside it).
TEST_F(ProfileFile, ASwappedNameNeverPassesAnotherFileOff)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two accounts";
    const Account &user = kMemberA;
    const fs::path home = m_dir / "home";
    const fs::path secret = home / "secret.txt";
    const std::string secretText = "the user's secret\n";
    const std::string settingsText = "[Path]\nRecordPath=/old\n";
    fs::create_directory(home);
    ASSERT_TRUE(Give(home, user.uid, user.gid, 0755));
    std::ofstream(secret, std::ios::binary) << secretText;
    ASSERT_TRUE(Give(secret, user.uid, user.gid, 0600));
    put(settingsText);
    ASSERT_TRUE(Give(m_file, user.uid, user.gid, 0644));
    ASSERT_TRUE(Give(m_dir, 0, 0, 0777));

    // Writes told written; those refused for the link they met do not count.
    constexpr int kWrites = 100;
    constexpr int kMostTries = 100000;
    RacingAccount swapper(m_dir, kIntruder.uid, SwapStep(secret.string()));
    ASSERT_TRUE(swapper.Getting());
    const std::string told = RunAs(
        m_dir, user,
        [] {
            int written = 0, tries = 0;
            std::string otherRefusals;
            for (; written < kWrites && tries < kMostTries; ++tries) {
                ProfileRefusal refusal;
                if (WritePrivateProfileString("Path", ("k" + std::to_string(tries)).c_str(), "v", "Vorla.ini",
                                              &refusal))
                    ++written;
                else if (refusal.kind != ProfileRefusalKind::UnsafeLink)
                    otherRefusals += refusal.Text() + "; ";
            }
            return std::to_string(written) + " written in " + std::to_string(tries) + " tries; " + otherRefusals;
        },
        120000);
    const long swaps = swapper.Stop();
    ASSERT_GT(swaps, 0);
    EXPECT_EQ(told.substr(0, told.find(' ')), std::to_string(kWrites)) << told;
    SCOPED_TRACE(told + std::to_string(swaps) + " swaps");

    EXPECT_EQ(BytesOf(secret), secretText);
    EXPECT_EQ(OwnershipOf(secret.string()).mode, 0600);
    std::string besideSecret;
    for (const auto &e : fs::directory_iterator(home))
        besideSecret += e.path().filename().string() + " ";
    EXPECT_EQ(besideSecret, "secret.txt ");
    // Every copy of the settings, under whatever name the swaps left it.
    int copies = 0;
    for (const auto &e : fs::directory_iterator(m_dir)) {
        const std::string name = e.path().filename().string();
        if (name == "home" || name == "Vorla.ini.lock" || fs::is_symlink(e.path()))
            continue;
        SCOPED_TRACE(name);
        ++copies;
        const std::string text = BytesOf(e.path());
        EXPECT_EQ(text.substr(0, settingsText.size()), settingsText);
        EXPECT_EQ(text.find("secret"), std::string::npos);
        EXPECT_EQ(OwnershipOf(e.path().string()).mode, 0644);
    }
    EXPECT_GE(copies, 1);
    ASSERT_TRUE(Give(m_dir, 0, 0, 0755));
}
