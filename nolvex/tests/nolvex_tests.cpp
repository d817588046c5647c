/*
 * Tests the player in CNolvex against files that CFerrow writes from captured recordings. A
 * suite-wide setup writes one recording into an MP4 in a temporary directory. Each test then opens
 * that file, damaged copies of it, a copy still being written, or an encrypted copy. Polling
 * through Eventually covers the time the player needs before a frame can be snapshotted or an end
 * time is known. The captured streams, the directory and the MP4 path are static and shared, so
 * SetUpTestSuite must run before any test and TearDownTestSuite frees them after the last one.
 */
#include "ferrow/CFerrow.h"
#include "nolvex/CNolvex.h"
#include "halvane/testing/CloudStreamCapture.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using halvane::testing::CapturedStream;

// Calls check every 10 ms until it returns true or ms milliseconds have passed. check always runs
// at least once, and the last call can come up to about 10 ms after the deadline before false is
// returned.
bool Eventually(const std::function<bool()> &check, int ms = 10000)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (check())
            return true;
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Exists(const std::string &path)
{
    return QFile::exists(QString::fromStdString(path));
}

// Starts a writer the way the engine does: direct, into a file.
void StartWriter(CFerrow &writer, const CapturedStream &s, const std::string &path, unsigned target, const char *key)
{
    // The header goes in before Start. A key, when given, is passed with a fixed length of 128
    // whatever the string's own length.
    writer.SetHeader(s.header.data(), int(s.header.size()));
    if (key)
        writer.SetSecretKey(key, 128);
    // ASSERT_EQ inside a void helper returns only from this helper, so the caller keeps running
    // after a failed start while gtest still records the failure.
    ASSERT_EQ(0, writer.Start(path.c_str(), true, false, target));
}

void Feed(CFerrow &writer, const CapturedStream &s, size_t from, size_t to)
{
    // Feeds blocks from up to but not including to, clamped to the captured count, so a to past
    // the end is harmless; the first non-zero result stops the feed.
    for (size_t i = from; i < to && i < s.blocks.size(); ++i)
        ASSERT_EQ(0, writer.InputData(2, s.blocks[i].data(), unsigned(s.blocks[i].size())));
}

class NolvexTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        stream = new CapturedStream(halvane::testing::CaptureRecording("HLVN00000001", 1, 10));
        encrypted = new CapturedStream(halvane::testing::CaptureRecording("HLVI00000002", 1, 2));
        dir = new QTemporaryDir;
        mp4 = dir->path().toStdString() + "/clip.mp4";
        CFerrow writer;
        // The shared MP4 is written once from every captured block and closed with Stop before any
        // test opens it.
        StartWriter(writer, *stream, mp4, 5, nullptr);
        Feed(writer, *stream, 0, stream->blocks.size());
        writer.Stop();
    }
    static void TearDownTestSuite()
    {
        delete stream;
        delete encrypted;
        delete dir;
    }
    void SetUp() override
    {
        // The lengths the tests expect rest on exactly 150 captured blocks, so a different capture
        // fails here first in every test.
        ASSERT_EQ(150u, stream->blocks.size());
        ASSERT_FALSE(encrypted->blocks.empty());
    }
    static std::string Path(const char *name) { return dir->path().toStdString() + "/" + name; }

    static CapturedStream *stream;
    static CapturedStream *encrypted;
    static QTemporaryDir *dir;
    static std::string mp4;
};
CapturedStream *NolvexTest::stream = nullptr;
CapturedStream *NolvexTest::encrypted = nullptr;
QTemporaryDir *NolvexTest::dir = nullptr;
std::string NolvexTest::mp4;

} // namespace

TEST_F(NolvexTest, Mp4FromFerrowHasItsLengthAndSnapshots)
{
    CNolvex player;
    ASSERT_TRUE(player.StartPlay(mp4, 0, ""));
    EXPECT_TRUE(player.IsPlay());
    EXPECT_EQ(10u, player.GetRecordTime());
    ASSERT_GT(player.GetBegTime(), 0);
    // End minus begin can come out one less than the record time, so both 9 and 10 are accepted.
    const int64_t span = player.GetEndTime() - player.GetBegTime();
    EXPECT_TRUE(span == 9 || span == 10) << span;

    struct Case {
        CNolvex::SnapshotType type;
        const char *name;
        const char *magic;
    } cases[] = {{CNolvex::JPEG, "shot.jpg", "\xFF\xD8"}, {CNolvex::BMP, "shot.bmp", "BM"}};
    for (const Case &c : cases) {
        const std::string path = Path(c.name);
        // A snapshot can fail until the player has decoded a frame, so it is retried for up to 10
        // s. The file must then start with the two bytes listed for its type and decode to 320 by
        // 180.
        ASSERT_TRUE(Eventually([&] { return player.Snapshot(path, c.type); }));
        EXPECT_EQ(path, player.GetLastSnapshotPath());
        std::ifstream in(path, std::ios::binary);
        std::string head(2, '\0');
        in.read(&head[0], 2);
        EXPECT_EQ(std::string(c.magic), head);
        EXPECT_EQ(QSize(320, 180), QImage(QString::fromStdString(path)).size());
    }
    // Through the display callback too.
    const std::string viaCallback = Path("callback.bmp");
    EXPECT_TRUE(player.SnapshotByCBFunc(viaCallback, CNolvex::BMP));
    EXPECT_EQ(QSize(320, 180), QImage(QString::fromStdString(viaCallback)).size());

    // Values outside the two enumerators, negative and above a byte included, must be refused by
    // both snapshot paths without creating the file.
    for (int unknown : {2, -1, 7, 256}) {
        EXPECT_FALSE(player.Snapshot(Path("type2.jpg"), CNolvex::SnapshotType(unknown))) << unknown;
        EXPECT_FALSE(player.SnapshotByCBFunc(Path("type2.jpg"), CNolvex::SnapshotType(unknown))) << unknown;
    }
    EXPECT_FALSE(Exists(Path("type2.jpg")));
    EXPECT_FALSE(player.Snapshot("", CNolvex::JPEG));

    player.StopPlay();
    EXPECT_FALSE(player.IsPlay());
    // After StopPlay there is nothing to grab, so both paths fail and write no file.
    EXPECT_FALSE(player.Snapshot(Path("stopped.jpg"), CNolvex::JPEG));
    EXPECT_FALSE(Exists(Path("stopped.jpg")));
    EXPECT_FALSE(player.SnapshotByCBFunc(Path("stopped.bmp"), CNolvex::BMP));
}

TEST_F(NolvexTest, MissingOrCorruptFilesFail)
{
    const std::string corrupt = Path("corrupt.mp4");
    {
        std::ofstream out(corrupt, std::ios::binary);
        // 4096 bytes of a fixed repeating pattern that the player must not accept as a container.
        for (int i = 0; i < 4096; ++i)
            out.put(char((i * 131) & 0xFF));
    }
    const std::string cut = Path("cut.mp4");
    {
        std::ifstream in(mp4, std::ios::binary);
        std::string bytes(400, '\0');
        // Keeps only the first 400 bytes of the good MP4.
        in.read(&bytes[0], 400);
        std::ofstream(cut, std::ios::binary) << bytes;
    }
    // A broken decoder configuration: NAL lengths said to be one byte long.
    const std::string badConfig = Path("badconfig.mp4");
    {
        std::ifstream in(mp4, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t avcC = bytes.find("avcC");
        ASSERT_NE(std::string::npos, avcC);
        // Offset 8 from the box type is the avcC byte after version, profile, compatibility and
        // level. 0xFC keeps the six reserved bits set and makes the length-size-minus-one field 0.
        bytes[avcC + 8] = char(0xFC);
        std::ofstream(badConfig, std::ios::binary) << bytes;
    }
    // The empty path and the missing file go through the same checks as the damaged ones: start
    // fails, IsPlay is false, GetEndTime reports -1 and no snapshot is written.
    for (const std::string &path : {std::string(), Path("missing.mp4"), corrupt, cut, badConfig}) {
        SCOPED_TRACE(path);
        CNolvex player;
        EXPECT_FALSE(player.StartPlay(path, 0, ""));
        EXPECT_FALSE(player.IsPlay());
        EXPECT_EQ(-1, player.GetEndTime());
        EXPECT_FALSE(player.Snapshot(Path("none.jpg"), CNolvex::JPEG));
    }
    EXPECT_FALSE(Exists(Path("none.jpg")));
    // A failed start after a good one leaves the object stopped.
    CNolvex player;
    ASSERT_TRUE(player.StartPlay(mp4, 0, ""));
    EXPECT_FALSE(player.StartPlay(corrupt, 0, ""));
    EXPECT_FALSE(player.IsPlay());
}

// The download program plays its plain copy while the copy is still being
// written, reads the end time and takes the thumbnail.
TEST_F(NolvexTest, GrowingContainerCopyGivesEndTimeAndSnapshot)
{
    const std::string copy = Path("copy.dat");
    CFerrow writer;
    StartWriter(writer, *stream, copy, 2, nullptr);
    Feed(writer, *stream, 0, 75);

    CNolvex player;
    int64_t firstSpan = -1;
    // The end time is read when play starts, so each poll stops and restarts the player until the
    // half-written copy (75 of 150 blocks) shows a span of at least 4.
    ASSERT_TRUE(Eventually([&] {
        player.StopPlay();
        if (!player.StartPlay(copy, 0, ""))
            return false;
        firstSpan = player.GetEndTime() - player.GetBegTime();
        return firstSpan >= 4;
    }));
    EXPECT_LE(firstSpan, 5);
    const std::string thumb = Path("thumb.jpg");
    ASSERT_TRUE(Eventually([&] { return player.Snapshot(thumb, CNolvex::JPEG); }));
    EXPECT_EQ(QSize(320, 180), QImage(QString::fromStdString(thumb)).size());
    player.StopPlay();

    // After the remaining blocks are fed and Stop returns 0, a fresh start must see the full span
    // and the same record time as the finished MP4.
    Feed(writer, *stream, 75, stream->blocks.size());
    EXPECT_EQ(0, writer.Stop());
    ASSERT_TRUE(player.StartPlay(copy, 0, ""));
    EXPECT_GE(player.GetEndTime() - player.GetBegTime(), 9);
    EXPECT_EQ(10u, player.GetRecordTime());
}

TEST_F(NolvexTest, EncryptedFileNeedsItsKey)
{
    // Without a key the copy keeps the payloads encrypted.
    const std::string copy = Path("enc.dat");
    {
        CFerrow writer;
        StartWriter(writer, *encrypted, copy, 2, nullptr);
        Feed(writer, *encrypted, 0, encrypted->blocks.size());
        writer.Stop();
    }
    CNolvex player;
    // Both an empty key and a wrong one are refused.
    EXPECT_FALSE(player.StartPlay(copy, 0, ""));
    EXPECT_FALSE(player.StartPlay(copy, 0, "WRONG"));
    // A key shorter than the 128 bytes the player reads.
    ASSERT_TRUE(player.StartPlay(copy, 0, "ABCDEF"));
    // A snapshot after the start shows that the key gives decodable frames, not only an accepted
    // header.
    EXPECT_TRUE(Eventually([&] { return player.Snapshot(Path("enc.jpg"), CNolvex::JPEG); }));
}

TEST(NolvexPackedTime, Decodes)
{
    // All 32 bits set marks no time and decodes to -1.
    EXPECT_EQ(-1, CNolvex::DecodePackedTime(0xFFFFFFFFu));
    // From the top, the fields are year at bit 26, month at 22, day at 17, hour at 12, minute at 6
    // and second at 0. The expected tm shows the year counting from 2000 (22 against tm_year 122)
    // and a one-based month (8 against tm_mon 7).
    const uint32_t packed = (22u << 26) | (8u << 22) | (10u << 17) | (12u << 12) | (0u << 6) | 0u;
    struct tm t {};
    t.tm_year = 122;
    t.tm_mon = 7;
    t.tm_mday = 10;
    t.tm_hour = 12;
    // tm_isdst -1 lets mktime pick daylight saving for the expected value from local rules.
    t.tm_isdst = -1;
    EXPECT_EQ(int64_t(mktime(&t)), CNolvex::DecodePackedTime(packed));
    // Adding 1 to the hour, minute and second fields gives 3600 + 60 + 1 = 3661 seconds later,
    // which also shows that the three fields are kept apart.
    EXPECT_EQ(int64_t(mktime(&t)) + 3661, CNolvex::DecodePackedTime(packed + (1u << 12) + (1u << 6) + 1u));
}

int main(int argc, char **argv)
{
    // The application object is built before any test runs and lives until RUN_ALL_TESTS returns.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
