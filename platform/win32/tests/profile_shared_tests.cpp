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

// The file's owner outside the file's group may write the file, but cannot
// give the next content that group: its write is refused with the reason,
// rather than leaving the group's members unable to read or write the file.
TEST_F(ProfileFile, AWriteThatWouldShutTheGroupOutIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two accounts";
    put("[Shared]\nSince=install\n");
    ASSERT_TRUE(Give(m_file, kOutsider.uid, kSharedGroup, 0660));
    ASSERT_TRUE(Give(m_dir, 0, 0, 0777));
    const std::string seen = Turn(m_dir, kOutsider, "Owner", nullptr);
    EXPECT_EQ(seen.substr(0, seen.find(':', 7)), "Owner: refused as not its to write") << seen;
    EXPECT_NE(seen.find("group"), std::string::npos) << seen;
    const Ownership now = OwnershipOf(m_file);
    EXPECT_EQ(now.uid, kOutsider.uid);
    EXPECT_EQ(now.gid, kSharedGroup);
    EXPECT_EQ(now.mode, 0660);
    EXPECT_EQ(Turn(m_dir, kMemberA, "A", "Since"), "A: read install, written");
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
