/*
 * Tests of the profile (INI) functions against the fixture's file `m_file`, covering lookups,
 * length limits, writes and their refusals, encodings, concurrent writers, and files that are not
 * regular. Each test sets up the file with `put`, a direct stream or an earlier write, then calls
 * the functions and checks the results through `read`, `content` and the refusal's fields. Calls
 * that could block or never end on a FIFO or device run in a child through `suite::RunInChild`, so
 * only the child would hang. Tests that capture warnings stop the capture before checking it.
 */
#include "win32/CodePage.h"
#include "win32/Profile.h"
#include "ProfileFixture.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace win32;

using profiletest::ProfileFile;

TEST_F(ProfileFile, ReadCases)
{
    const std::string zhong = "\xE4\xB8\xAD"; // 中, three bytes
    std::string at254(254, 'a');
    std::string cutInChar = std::string(253, 'a') + zhong;          // 256 bytes, 中 across the cut
    std::string endsAtLimit = std::string(251, 'a') + zhong + "bb"; // 中 ends at byte 254
    // The file uses CRLF line ends, a padded and quoted key, a `;` line and a second `[Path]`
    // group after `[Long]`. At254 is exactly 254 bytes, Over is 256 bytes with 中 on bytes 254 to
    // 256, and Ends puts 中 on bytes 252 to 254 with "bb" after it.
    put("[Path]\r\nRecordPath=/home/u/Record\r\n  snappath =  \"/home/u/Snap\"  \r\n"
        "Quoted='x'\r\nEmpty=\r\n;Commented=1\r\n\r\n[Long]\r\nAt254=" +
        at254 + "\r\nOver=" + cutInChar + "\r\nEnds=" + endsAtLimit + "\r\n[Path]\r\nLater=1\r\n");
    struct Case {
        const char *app, *key, *def;
        std::string expected;
    } cases[] = {
        {"Path", "RecordPath", "", "/home/u/Record"},
        {"path", "RECORDPATH", "", "/home/u/Record"}, // case-insensitive
        {"Path", "SnapPath", "", "/home/u/Snap"},     // blanks and quotes dropped
        {"Path", "Quoted", "", "x"},
        {"Path", "Empty", "def", ""}, // present but empty: no default
        {"Path", "Missing", "def", "def"},
        {"Path", "Commented", "d", "d"},
        {"Path", "Later", "d", "d"}, // only the first group of a name counts
        {"Nope", "RecordPath", "d", "d"},
        {"Path", "Missing", "trail  ", "trail"}, // the default loses trailing blanks
        {"Path", "Missing", nullptr, ""},
        {"Long", "At254", "", at254},
        {"Long", "Over", "", std::string(253, 'a')}, // cut inside 中: the whole character goes
        {"Long", "Ends", "", std::string(251, 'a') + zhong},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(c.app, c.key, c.def), c.expected) << c.app << "/" << c.key;

    // The count returned for At254 with a 255-byte buffer is 254, the value's length without its
    // terminator.
    uint32_t n = 0;
    read("Long", "At254", "", 255, &n);
    EXPECT_EQ(n, 254u);
    // A buffer of 4 holds three bytes and the terminator, so "/home/u/Record" comes back as "/ho".
    // A buffer of 1 holds only the terminator.
    EXPECT_EQ(read("Path", "RecordPath", "", 4), "/ho");
    EXPECT_EQ(read("Path", "RecordPath", "", 1), "");
}

TEST_F(ProfileFile, MissingFileGivesDefault)
{
    // With no file, the string lookup and the int lookup give their defaults, and HasProfileKey
    // reports the key absent.
    EXPECT_EQ(read("Path", "RecordPath", "fallback"), "fallback");
    EXPECT_FALSE(HasProfileKey(m_file, "Path", "RecordPath"));
    EXPECT_EQ(GetPrivateProfileInt("Path", "x", 7, m_file.c_str()), 7);
}

TEST_F(ProfileFile, LimitIsLoggedByNameOnly)
{
    // At 300 bytes, AuthAddr is longer than the 254 bytes the Long cases keep. The warning it
    // raises must name the key but carry none of the value.
    put("[Quvex]\nAuthAddr=" + std::string(300, 's') + "\nShort=abc\n");
    suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
    // The short read comes first and must log nothing, so the single line counted later belongs to
    // the long read alone.
    read("Quvex", "Short");
    EXPECT_EQ(warnings.Size(), 0u);
    read("Quvex", "AuthAddr");
    warnings.Stop();
    const std::vector<std::string> lines = warnings.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("AuthAddr"), std::string::npos);
    EXPECT_EQ(lines[0].find("sssss"), std::string::npos);
}

TEST_F(ProfileFile, WriteCases)
{
    // A new file gets CRLF line ends.
    ASSERT_TRUE(WritePrivateProfileString("Path", "RecordPath", "/a", m_file.c_str())); // creates file and group
    EXPECT_EQ(content(), "[Path]\r\nRecordPath=/a\r\n");
    // The replaced line takes the spelling of this write's key, "recordpath", as the next content
    // check shows.
    ASSERT_TRUE(WritePrivateProfileString("path", "recordpath", "/b", m_file.c_str())); // replaces in place
    ASSERT_TRUE(WritePrivateProfileString("Path", "SnapPath", "/s", m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Quvex", "AuthAddr", "https://x", m_file.c_str()));
    EXPECT_EQ(content(), "[Path]\r\nrecordpath=/b\r\nSnapPath=/s\r\n[Quvex]\r\nAuthAddr=https://x\r\n");
    ASSERT_TRUE(WritePrivateProfileString("Path", "SnapPath", nullptr, m_file.c_str())); // removes a key
    ASSERT_TRUE(WritePrivateProfileString("Quvex", nullptr, nullptr, m_file.c_str()));   // removes a group
    EXPECT_EQ(content(), "[Path]\r\nrecordpath=/b\r\n");

    // Values that would break lines are refused and leave the file alone.
    EXPECT_FALSE(WritePrivateProfileString("Quvex", "AuthAddr", "https://x\n[Quvex]\nPlatAddr=evil", m_file.c_str()));
    // An `=` in a key, a `]` in a group name, a key starting with `;` and a null group are each
    // refused before the file changes.
    EXPECT_FALSE(WritePrivateProfileString("Quvex", "Auth=Addr", "v", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Qu]vex", "AuthAddr", "v", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Quvex", ";AuthAddr", "v", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", m_file.c_str()));
    EXPECT_EQ(content(), "[Path]\r\nrecordpath=/b\r\n");
    // A path whose folder is missing is refused; no folders are made for it.
    EXPECT_FALSE(WritePrivateProfileString("Path", "k", "v", (m_dir / "no/such/dir/x.ini").c_str()));
}

// A refused write says which file, why, and of what kind the reason is, for
// the one who changed the setting; a write that goes through says nothing.
TEST_F(ProfileFile, ARefusedWriteSaysWhichFileAndWhy)
{
    using Kind = ProfileRefusalKind;
    const std::string lock = ProfileWriteLockPath(m_file);
    const std::string missing = (m_dir / "no/such/Vorla.ini").string();
    struct Case {
        const char *name;
        std::function<void()> make;
        std::string file;
        const char *value;
        std::vector<std::string> why; // what the reason says; none: written
        Kind kind;
        // The written case gives Kind::Failed only to fill the field, because its kind is never
        // checked.
        std::string refused = {}; // the file the refusal names, when not `file`
    } cases[] = {
        {"written", [] {}, m_file, "1", {}, Kind::Failed},
        {"its lock is a folder",
         [&] { fs::create_directory(lock); },
         m_file,
         "2",
         {"lock file", "Is a directory"},
         Kind::StrayLock,
         lock},
        {"it is a folder",
         [&] { fs::create_directory(m_file); },
         m_file,
         "2",
         {"cannot be read whole (is a folder)"},
         Kind::Failed},
        {"a value of two lines", [] {}, m_file, "2\n[B]", {"a name or value would break its lines"}, Kind::Failed},
        {"its folder is missing",
         [] {},
         missing,
         "2",
         {"its folder cannot be opened: No such file or directory"},
         Kind::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_file);
        fs::remove_all(lock);
        c.make();
        ProfileRefusal refusal;
        // Seeding `why` with "untouched" lets the written case prove that a successful write
        // leaves the refusal as it was.
        refusal.why = "untouched";
        EXPECT_EQ(WritePrivateProfileString("A", "k", c.value, c.file.c_str(), &refusal), c.why.empty());
        if (c.why.empty()) {
            EXPECT_EQ(refusal.why, "untouched");
            continue;
        }
        // Only the StrayLock case names the lock rather than the settings file.
        const std::string refused = c.refused.empty() ? c.file : c.refused;
        EXPECT_EQ(refusal.file, refused);
        EXPECT_EQ(static_cast<int>(refusal.kind), static_cast<int>(c.kind));
        const std::string text = refusal.Text();
        const std::string named = "settings file " + refused + ": ";
        EXPECT_EQ(text.compare(0, named.size(), named), 0) << text;
        for (const std::string &part : c.why)
            EXPECT_NE(refusal.why.find(part), std::string::npos) << text;
    }
    fs::remove_all(m_file);
    fs::remove_all(lock);
}

TEST_F(ProfileFile, WriteKeepsUnixLineEndsAndBom)
{
    // The file has a BOM, LF line ends and no newline after "x=1".
    put("\xEF\xBB\xBF[A]\nx=1");
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("B", "z", "3", m_file.c_str()));
    // The added lines follow the file's LF ends, "x=1" gains its newline, and the BOM stays first.
    EXPECT_EQ(content(), "\xEF\xBB\xBF[A]\nx=1\ny=2\n[B]\nz=3\n");
    EXPECT_EQ(read("A", "x"), "1");
}

TEST_F(ProfileFile, Utf8AndGb2312Files)
{
    const std::string utf8 = "\xE6\x9C\xAA\xE5\xAE\x9A\xE4\xB9\x89"; // 未定义
    ASSERT_TRUE(WritePrivateProfileString("Path", "RecordPath", ("/home/" + utf8).c_str(), m_file.c_str()));
    EXPECT_EQ(read("Path", "RecordPath"), "/home/" + utf8);

    // The second file is written with GB2312 bytes.
    std::string gbFile = (m_dir / "errConfig.ini").string();
    std::ofstream(gbFile, std::ios::binary)
        << "[ErrorMessages]\r\n1=" + ConvertCodePage(CP_UTF8, CP_GB2312, utf8) + "\r\n";
    std::string raw;
    // ReadProfileValue returns the value as stored, with no conversion, so converting it from
    // GB2312 gives back the UTF-8 text.
    ASSERT_TRUE(ReadProfileValue(gbFile, "ErrorMessages", "1", &raw));
    EXPECT_EQ(raw, "\xCE\xB4\xB6\xA8\xD2\xE5");
    EXPECT_EQ(ConvertCodePage(CP_GB2312, CP_UTF8, raw), utf8);
}

TEST_F(ProfileFile, ConcurrentWritersLoseNothing)
{
    constexpr int kPerThread = 150;
    std::atomic<bool> stopReader{false};
    std::atomic<int> badReads{0};
    // Each writer thread puts 150 keys in its own group, so each write rewrites a file that also
    // holds the other thread's keys.
    auto writer = [&](const char *app) {
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_TRUE(WritePrivateProfileString(app, ("k" + std::to_string(i)).c_str(), std::to_string(i).c_str(),
                                                  m_file.c_str()));
    };
    std::thread reader([&] {
        while (!stopReader) {
            // Before A's first write lands the lookup fails and is not counted. After it, any
            // value but "0" would mean a torn file.
            std::string v;
            // The file is replaced whole: a reader sees an old or new copy, never half.
            if (ReadProfileValue(m_file, "A", "k0", &v) && v != "0")
                ++badReads;
        }
    });
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    stopReader = true;
    reader.join();
    EXPECT_EQ(badReads, 0);
    // Every key of both groups must be present: a write built on a copy read before the other
    // thread's write would have dropped keys.
    for (int i = 0; i < kPerThread; ++i) {
        EXPECT_EQ(read("A", ("k" + std::to_string(i)).c_str(), "?"), std::to_string(i));
        EXPECT_EQ(read("B", ("k" + std::to_string(i)).c_str(), "?"), std::to_string(i));
    }
    EXPECT_EQ(LeftBeside(), ""); // no temporary file left behind
}

// A file that cannot be read whole is not replaced by what could be read.
TEST_F(ProfileFile, ReadErrorRefusesTheWriteAndKeepsTheFile)
{
    // Reading /proc/self/mem at offset 0 fails with EIO.
    fs::create_symlink("/proc/self/mem", m_file);
    // The write is refused, and the link is neither replaced nor followed into a new file.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", m_file.c_str()));
    EXPECT_TRUE(fs::is_symlink(m_file));
    EXPECT_EQ(fs::read_symlink(m_file), "/proc/self/mem");
}

TEST_F(ProfileFile, ListsGroupsAndKeys)
{
    // The padded " y = 2" lists as "y", the `;c=3` line is skipped, B has no keys, and C has one
    // key with an empty value.
    put("[A]\nx=1\n y = 2\n;c=3\n[B]\n[C]\nz=\n");
    char buf[64];
    // With a null group name the buffer holds each group name NUL-terminated plus one closing NUL.
    // Here "A\0B\0C\0" is 6 bytes, n is 6, and n + 1 takes in the closing NUL.
    uint32_t n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof(buf), m_file.c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("A\0B\0C\0\0", 7));
    n = GetPrivateProfileString("a", nullptr, "", buf, sizeof(buf), m_file.c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("x\0y\0\0", 5));
    // An empty group gives a count of 0 and two NULs.
    n = GetPrivateProfileString("B", nullptr, "", buf, sizeof(buf), m_file.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
    // With a 5-byte buffer, "A\0B\0" and the closing NUL fill it and C is dropped. The count here
    // is 3, two less than the buffer.
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, 5, m_file.c_str()); // cut list
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buf, 5), std::string("A\0B\0\0", 5));
}

// Anything but a regular file reads as absent at once: a FIFO would block
// the open, a device would be read for ever. Writes leave it alone.
TEST_F(ProfileFile, OnlyRegularFilesAreRead)
{
    // `inner` is the FIFO that the link case points at. It is removed each round so mkfifo can
    // make it again.
    const std::string inner = (m_dir / "inner").string();
    struct Case {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", m_file); }},
        {"link to a fifo",
         [&] {
             ASSERT_EQ(::mkfifo(inner.c_str(), 0600), 0);
             fs::create_symlink(inner, m_file);
         }},
        {"folder",
         [&] {
             fs::create_directory(m_file);
             std::ofstream(m_file + "/x") << "[Path]\nRecordPath=/x\n";
         }},
        {"over the cap", [&] { put("[Path]\nRecordPath=/x\n;" + std::string(kMaxProfileFileBytes, 'x') + "\n"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_file);
        fs::remove_all(inner);
        c.make();
        // symlink_status records the entry itself, not a link's target, so the later check shows
        // the write did not replace a link, FIFO or folder.
        const auto before = fs::symlink_status(m_file).type();
        const std::string seen = suite::RunInChild([&] {
            char buf[64];
            std::string content;
            GetPrivateProfileString("Path", "RecordPath", "d", buf, sizeof(buf), m_file.c_str());
            return std::string(buf) + (HasProfileKey(m_file, "Path", "RecordPath") ? " key" : " no key") +
                   (ReadProfileContent(m_file, &content) ? " content" : " no content") + " " +
                   std::to_string(GetPrivateProfileInt("Path", "n", 7, m_file.c_str())) +
                   (WritePrivateProfileString("Path", "RecordPath", "/y", m_file.c_str()) ? " written" : " kept");
        });
        // Every lookup falls back: the default "d", no key, no content, the int default 7, and the
        // write refused.
        EXPECT_EQ(seen, "d no key no content 7 kept");
        EXPECT_EQ(fs::symlink_status(m_file).type(), before);
    }
    fs::remove_all(inner);
}

TEST_F(ProfileFile, RefusedFileIsLoggedOnceByName)
{
    ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0);
    const std::string seen = suite::RunInChild([&] {
        suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
        // The FIFO is read three times, yet exactly one warning line is expected.
        for (int i = 0; i < 3; ++i)
            read("Path", "RecordPath");
        warnings.Stop();
        const std::vector<std::string> lines = warnings.Texts();
        std::string said = std::to_string(lines.size());
        for (const auto &line : lines)
            said += (line.find(m_file) != std::string::npos ? " names the file" : " without the file") +
                    std::string(line.find("not a regular file") != std::string::npos ? " and why" : "");
        return said;
    });
    // That single line must name the file and say it is not a regular file.
    EXPECT_EQ(seen, "1 names the file and why");
}
