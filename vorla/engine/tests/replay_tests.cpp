// The replay ring (CMemPool) and instant replay (CInstancePlay) on a real
// stream of the simulated cloud, converted and played by the real converter
// and player.
#include "CInstancePlay.h"
#include "CMemPool.h"
#include "CommandGate.h"
#include "EngineTestEnv.h"
#include "MediaFiles.h"
#include "PictureCompare.h"
#include "CNetStreamLogic.h"
#include "ReplayFiles.h"
#include "tressic/PrivateDir.h"

#include "ferrow/FerrowTestHooks.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "streamfmt/PacketParser.h"
#include "streamfmt/PayloadCipher.h"
#include "streamfmt/StreamRewriter.h"
#include "mavro/MavroFaults.h"
#include "win32/Clock.h"
#include "CPublicConfig.h"
#include "mavro/Mavro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>

namespace {

// Fills length bytes with (i * 7 + seed) mod 256, so seed 3 starts 3, 10, 17 and byte 37 is 262
// mod 256 = 6; the pattern repeats every 256 bytes, and different seeds give different streams.
std::string Pattern(int length, int seed)
{
    std::string bytes(static_cast<size_t>(length), '\0');
    for (int i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((i * 7 + seed) & 0xff);
    return bytes;
}

// Gives an empty string when the file cannot be opened, so a missing file only equals an expected
// empty content.
std::string ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// A pool whose ring holds capacity bytes and does not grow.
void MakeRing(CMemPool &pool, int capacity)
{
    // The first append allocates the ring. The two resizes then make the size known and the last
    // step a large change, so the band threshold checked in ResizeWaitsForTheChangeOfItsBand does
    // not ignore it. Clear drops the byte and keeps the capacity.
    pool.InputData("x", 1);
    pool.Resize(100000, false);
    pool.Resize(capacity, false);
    pool.Clear();
}

const halvane::testing::CapturedStream &Recording()
{
    // Captured on first use and kept for the whole process, so every test here shares one
    // recording and pays for the capture once; a function-local static is initialised only once
    // even when several threads ask at the same time.
    static const halvane::testing::CapturedStream stream = halvane::testing::CaptureRecording("ENG00000001", 1, 4);
    return stream;
}

class MemPoolTest : public ::testing::Test {
protected:
    // Puts back the real tick source so a fake clock set by one test cannot reach the next; m_dir
    // is a fresh temporary folder for each test.
    void TearDown() override { win32::SetTickSourceForTest({}); }
    QTemporaryDir m_dir;
};

TEST_F(MemPoolTest, FirstAppendAllocatesAndGrowthKeepsTheOrder)
{
    CMemPool pool;
    std::string all;
    // Six chunks of kFeedChunk are fed. The first append allocates exactly kFirstSize. After all
    // six, the ring has grown to twice that without wrapping, and the content is still the chunks
    // in the order fed.
    for (int i = 0; i < 6; ++i) {
        const std::string block = Pattern(CMemPool::kFeedChunk, i);
        ASSERT_TRUE(pool.InputData(block.data(), static_cast<int>(block.size())));
        all += block;
        if (i == 0) {
            EXPECT_EQ(CMemPool::kFirstSize, pool.GetCapacity());
        }
    }
    EXPECT_EQ(2 * CMemPool::kFirstSize, pool.GetCapacity());
    EXPECT_FALSE(pool.IsWrapped());
    EXPECT_TRUE(all == pool.Content());
    // A null pointer or a zero length is refused and adds nothing.
    EXPECT_FALSE(pool.InputData(nullptr, 5));
    EXPECT_FALSE(pool.InputData("x", 0));
}

TEST_F(MemPoolTest, DataFileHoldsTheHeaderThenTheContentOldestFirst)
{
    struct Case {
        const char *name;
        int appended; // bytes appended to a ring of 1000
    };
    // On a ring of 1000 bytes fed in 100-byte steps, 600 bytes stay whole and 1700 keep the last
    // 1000 (from byte 700). 2000 fill the ring exactly twice, so the write position sits at its
    // end and bytes 1000 to 1999 remain.
    const Case cases[] = {{"unwrapped", 600}, {"wrapped", 1700}, {"write position at the end", 2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMemPool pool;
        MakeRing(pool, 1000);
        const std::string stream = Pattern(c.appended, 3);
        for (int at = 0; at < c.appended; at += 100)
            pool.InputData(stream.data() + at, 100);
        // The newest 1000 bytes, or all of them when fewer were fed.
        const std::string expected = stream.substr(static_cast<size_t>(std::max(0, c.appended - 1000)));
        const std::string path = m_dir.filePath(c.name).toStdString();
        ASSERT_TRUE(pool.WriteToFile("HDR", 3, path));
        // The file is the header followed by the content in stream order, wherever the write
        // position stands.
        EXPECT_TRUE("HDR" + expected == ReadAll(QString::fromStdString(path)));
    }
    // A pool that never took data writes no file and reports failure.
    CMemPool empty;
    EXPECT_FALSE(empty.WriteToFile("HDR", 3, m_dir.filePath("none").toStdString()));
}

TEST_F(MemPoolTest, ResizeWaitsForTheChangeOfItsBand)
{
    // Each pair is a capacity and the fraction its band must change by before a resize takes
    // effect; the values one byte under 5, 10 and 25 MiB fix on which side of those sizes each
    // band ends.
    const std::pair<int, double> bands[] = {{512000, 0.001},  {1048576, 0.005}, {3145728, 0.01}, {5242879, 0.03},
                                            {10485759, 0.06}, {26214399, 0.07}, {40000000, 0.1}};
    for (const auto &band : bands) {
        SCOPED_TRACE(band.first);
        EXPECT_EQ(band.second, CMemPool::ResizeThreshold(band.first));
        CMemPool pool;
        MakeRing(pool, band.first);
        ASSERT_EQ(band.first, pool.GetCapacity());
        // At 90 percent of the threshold the capacity stays, and at 110 percent it takes the new
        // size exactly. For 1048576 at 0.005, a request of 1053294 is ignored and one of 1054343
        // is applied.
        pool.Resize(static_cast<int>(band.first * (1 + band.second * 0.9)), false);
        EXPECT_EQ(band.first, pool.GetCapacity());
        const int above = static_cast<int>(band.first * (1 + band.second * 1.1));
        pool.Resize(above, false);
        EXPECT_EQ(above, pool.GetCapacity());
    }
}

TEST_F(MemPoolTest, ShrinkKeepsTheNewestBytesInOrder)
{
    CMemPool pool;
    const int mib = 1048576;
    // 25 MiB through a 20 MiB ring leaves it wrapped, holding stream bytes 5 to 25 MiB.
    MakeRing(pool, 20 * mib);
    const std::string stream = Pattern(25 * mib, 5);
    for (int at = 0; at < 25 * mib; at += mib)
        pool.InputData(stream.data() + at, mib);
    ASSERT_TRUE(pool.IsWrapped());
    // 20 MiB falls in the 0.07 band (above 10485759, at most 26214399), and 2.5 percent is under
    // it.
    pool.Resize(19 * mib + mib / 2, false); // 2.5 percent: kept
    EXPECT_EQ(20 * mib, pool.GetCapacity());
    // Halving is well past the band, so the ring shrinks to the newest 10 MiB, stream bytes 15 to
    // 25 MiB, laid out unwrapped from its start.
    pool.Resize(10 * mib, false);
    EXPECT_EQ(10 * mib, pool.GetCapacity());
    EXPECT_FALSE(pool.IsWrapped());
    EXPECT_TRUE(stream.substr(15 * mib) == pool.Content());
    // Beyond the limit, a ring already at the limit stays.
    pool.Resize(CMemPool::kGrowLimit + 1, false);
    // The request above kGrowLimit leaves the capacity at kGrowLimit.
    EXPECT_EQ(CMemPool::kGrowLimit, pool.GetCapacity());
}

TEST_F(MemPoolTest, BlockLongerThanTheRingKeepsItsNewestBytes)
{
    CMemPool pool;
    MakeRing(pool, 1000);
    const std::string block = Pattern(2500, 9);
    // A single 2500-byte append keeps only its last 1000 bytes (from byte 1500), filling the ring
    // exactly: the write position is at 1000 and the ring counts as not wrapped.
    ASSERT_TRUE(pool.InputData(block.data(), 2500));
    EXPECT_FALSE(pool.IsWrapped());
    EXPECT_EQ(1000, pool.GetWritePos());
    EXPECT_TRUE(block.substr(1500) == pool.Content());
    // The next 3 bytes push out the 3 oldest, so the content now starts at block byte 1503.
    pool.InputData("abc", 3);
    EXPECT_TRUE(block.substr(1503) + "abc" == pool.Content());
}

TEST_F(MemPoolTest, CopyFinishesOnlyAfterTwoHundredIdleMilliseconds)
{
    // now is a fake millisecond tick that the test moves by hand; the mutex orders its changes
    // with reads of the tick source from whatever thread calls it.
    uint64_t now = 1000000;
    std::mutex clockMutex;
    win32::SetTickSourceForTest([&] {
        std::lock_guard<std::mutex> lock(clockMutex);
        return now;
    });
    const auto &rec = Recording();
    ASSERT_FALSE(rec.blocks.empty());
    CMemPool pool;
    pool.InputData(rec.blocks[0].data(), static_cast<int>(rec.blocks[0].size()));
    const std::string path = m_dir.filePath("copy.mp4").toStdString();
    // The data and the start both happen at tick 1000000, the point from which the idle time is
    // measured here.
    ASSERT_TRUE(pool.StartRecordWithMarkAsyn("user", 320, 180, rec.header.data(), int(rec.header.size()), path));
    ASSERT_TRUE(pool.IsRecording());
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        now += CMemPool::kIdleMs - 1;
    }
    // One millisecond short of kIdleMs the copy is kept; at exactly kIdleMs StopRecordIfIdle ends
    // it and reports true.
    EXPECT_FALSE(pool.StopRecordIfIdle());
    EXPECT_TRUE(pool.IsRecording());
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        now += 1;
    }
    EXPECT_TRUE(pool.StopRecordIfIdle());
    EXPECT_FALSE(pool.IsRecording());
}

TEST_F(MemPoolTest, NewCopyStopsTheEarlierOneAndGetsNoneOfItsOutput)
{
    const auto &rec = Recording();
    ASSERT_GT(rec.blocks.size(), 20u);
    CMemPool pool;
    // The whole recording is buffered first, so every copy below converts the same content.
    for (const std::string &block : rec.blocks)
        pool.InputData(block.data(), static_cast<int>(block.size()));
    const int headerLength = static_cast<int>(rec.header.size());
    // A copy made alone is the reference.
    const QString reference = m_dir.filePath("reference.mp4");
    // The synchronous copy without a watermark gives the bytes that a full asynchronous copy must
    // match.
    ASSERT_TRUE(pool.WriteToFileWidthMark("", 0, 0, rec.header.data(), headerLength, reference.toStdString()));
    pool.StopRecord();
    const std::string expected = ReadAll(reference);
    ASSERT_GT(expected.size(), rec.header.size());

    std::mutex ownerLock;
    const QString first = m_dir.filePath("first.mp4");
    ASSERT_TRUE(pool.StartRecordWithMarkAsyn("", 0, 0, rec.header.data(), headerLength, first.toStdString()));
    // The first copy's writer runs on its own thread with ownerLock, while this thread stops it
    // mid-feed.
    std::thread feeder([&] { pool.WriteToFileWidthMarkAsyn(ownerLock); });
    // The new copy stops the earlier converter while it is being fed.
    const QString second = m_dir.filePath("second.mp4");
    // Stopping from this thread while the feeder writes leaves the first file holding at most what
    // the reference holds.
    pool.StopRecord();
    EXPECT_FALSE(pool.IsRecording());
    feeder.join();
    {
        std::lock_guard<std::mutex> lock(ownerLock);
        // Started while holding ownerLock, the same mutex the writer calls receive.
        ASSERT_TRUE(pool.StartRecordWithMarkAsyn("", 0, 0, rec.header.data(), headerLength, second.toStdString()));
    }
    // Fed on this thread this time. The second file must equal the reference byte for byte, with
    // nothing of the first copy's output in it.
    ASSERT_TRUE(pool.WriteToFileWidthMarkAsyn(ownerLock));
    pool.StopRecord();
    EXPECT_EQ(second.toStdString(), pool.GetCopyPath());
    EXPECT_TRUE(expected == ReadAll(second));
    EXPECT_LE(ReadAll(first).size(), expected.size());
}

TEST(ReplayFilesTest, PrivateFolderAndUniqueExclusiveFiles)
{
    QTemporaryDir root;
    // Points the private folder at a temporary root, so the test sees only folders it made.
    replay::SetTempRootForTest(root.path());
    const QString dir = replay::PrivateTempDir();
    ASSERT_FALSE(dir.isEmpty());
    struct stat info;
    ASSERT_EQ(0, stat(dir.toLocal8Bit().constData(), &info));
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    const std::string a = replay::CreateUniqueFile("123", ".mp4");
    const std::string b = replay::CreateUniqueFile("123", ".mp4");
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(a)).fileName().endsWith(".mp4"));
    // Our folder opened to others is closed again; one of another user is
    // refused.
    chmod(dir.toLocal8Bit().constData(), 0777);
    EXPECT_EQ(replay::PrivateTempDir(), dir);
    ASSERT_EQ(0, stat(dir.toLocal8Bit().constData(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777);
    // An owner id one above the current user never matches, so the folder counts as someone else's
    // and both calls give empty results.
    tressic::SetExpectedOwnerForTest(geteuid() + 1);
    EXPECT_TRUE(replay::PrivateTempDir().isEmpty());
    EXPECT_TRUE(replay::CreateUniqueFile("123", ".mp4").empty());
    tressic::SetExpectedOwnerForTest(0);
    // Back to the default root and owner before checking the real runtime folder.
    replay::SetTempRootForTest(QString());
    // Without a test root: the user's private runtime folder, never a /tmp name.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_TRUE(replay::PrivateTempDir().startsWith(runtime + "/vorla-suite/"))
        << replay::PrivateTempDir().toStdString();
    EXPECT_TRUE(CNetStreamLogic::PrivateTempDir().startsWith(runtime + "/vorla-suite/"))
        << CNetStreamLogic::PrivateTempDir().toStdString();
}

void SetKeepSecond(const QString &value)
{
    // Written to the config file; each test sets it before constructing the CInstancePlay that
    // should use it.
    CPublicConfig::GetInstance()->WriteConfigFile("InstantPlay", "KeepSecond", value);
}

class InstantPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the player library's fault state before each test.
        mavro::faults::Reset();
        SetKeepSecond("10");
        // A shown 320 by 180 widget gives the replay a real window handle to draw into and a
        // surface that grab can read back.
        m_surface.resize(320, 180);
        m_surface.show();
    }
    void TearDown() override
    {
        // Puts the keep time back to 60 and requires every player port to have been freed.
        SetKeepSecond("60");
        EXPECT_EQ(0, mavro::faults::OpenPortCount());
    }
    // Feeds the recording as the engine does in live view and waits until it is buffered.
    void Feed(CInstancePlay &replay)
    {
        const auto &rec = Recording();
        ASSERT_FALSE(rec.blocks.empty());
        // An empty key, since the captured recording is not encrypted.
        replay.SetConvertHeader(rec.header, "");
        size_t total = 0;
        for (const std::string &block : rec.blocks) {
            replay.InputData(block.data(), static_cast<int>(block.size()));
            total += block.size();
        }
        // Buffering trails the feed, and what is stored is the rewritten stream rather than the
        // fed bytes, so the wait asks only for 90 percent of the fed total.
        ASSERT_TRUE(SpinUntil([&] { return replay.GetBufferedBytes() >= static_cast<int>(total * 9 / 10); }));
    }
    // More than 16 distinct colours is how these tests tell a drawn picture from a blank surface.
    int Colours() { return DistinctColours(m_surface.grab().toImage()); }

    QWidget m_surface;
    InstantWaits m_waits;
};

TEST_F(InstantPlayTest, KeepTimeIsReadAndBounded)
{
    // 400 and -1 both come back as 120, while 0, 10 and 300 are taken as written.
    const std::pair<const char *, int> cases[] = {{"400", 120}, {"-1", 120}, {"0", 0}, {"10", 10}, {"300", 300}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        SetKeepSecond(c.first);
        CInstancePlay replay;
        EXPECT_EQ(c.second, replay.GetKeepSecond());
    }
    // Without a keep time nothing is buffered and a start fails at the data file.
    SetKeepSecond("0");
    CInstancePlay off;
    off.SetConvertHeader(Recording().header, "");
    // With a keep time of 0 the data is refused, the start fails, no data file is named and no
    // port is opened.
    EXPECT_FALSE(off.InputData(Recording().blocks[0].data(), static_cast<int>(Recording().blocks[0].size())));
    EXPECT_FALSE(off.StartInstantPlay(-1, 0, false, ""));
    EXPECT_TRUE(off.GetDataPath().empty());
    EXPECT_EQ(-1, off.GetPort());
}

// The ring holds what the stream's rewrite into plain packets gives, however
// the stream arrives: whole packets (stored as they are), the header fed again
// as data (as a playback does), pieces that cut packets, and an encrypted
// stream with its key (decrypted); a wrong key buffers nothing.
TEST_F(InstantPlayTest, RingHoldsTheRewrittenStreamHoweverItArrives)
{
    const auto &rec = Recording();
    ASSERT_GT(rec.blocks.size(), 20u);
    const std::string kKey = "KEYKEY";
    // The recording encrypted with kKey.
    streamfmt::StreamHeader header;
    // The recording's header is parsed, marked encrypted with the key's check value and written
    // out again, giving the header of the encrypted stream.
    ASSERT_TRUE(streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(rec.header.data()), rec.header.size(),
                                               &header));
    const streamfmt::PayloadCipher cipher(kKey);
    header.encrypted = true;
    header.keyCheck = cipher.KeyCheck();
    const std::string encryptedHeader = header.ToBytes();
    std::vector<std::string> encrypted;
    // Each captured block must parse as exactly one packet; its payload is ciphered with kKey and
    // flagged as encrypted before it is serialized again.
    for (const std::string &block : rec.blocks) {
        streamfmt::PacketParser parser;
        parser.Push(block.data(), block.size());
        streamfmt::StreamPacket packet;
        ASSERT_EQ(streamfmt::PacketParser::Item::Packet, parser.Next(nullptr, &packet));
        cipher.Apply(&packet);
        packet.flags |= streamfmt::kFlagEncrypted;
        encrypted.push_back(packet.Serialize());
    }
    std::string joined;
    for (const std::string &block : rec.blocks)
        joined += block;
    // Whole packets, then one cut in two, then whole again.
    std::vector<std::string> cutOnce(rec.blocks.begin(), rec.blocks.begin() + 10);
    cutOnce.push_back(rec.blocks[10].substr(0, 7));
    cutOnce.push_back(rec.blocks[10].substr(7));
    cutOnce.insert(cutOnce.end(), rec.blocks.begin() + 11, rec.blocks.end());
    std::vector<std::string> pieces;
    // Fixed 1000-byte pieces that ignore packet boundaries.
    for (size_t at = 0; at < joined.size(); at += 1000)
        pieces.push_back(joined.substr(at, 1000));
    std::vector<std::string> withHeader{rec.header};
    withHeader.insert(withHeader.end(), rec.blocks.begin(), rec.blocks.end());

    struct Case {
        const char *name;
        // A reference, valid because rec.header and encryptedHeader outlive the cases.
        const std::string &header;
        std::string key;
        std::vector<std::string> blocks;
        bool taken;
    };
    const Case cases[] = {
        {"whole packets", rec.header, "", rec.blocks, true},
        {"header fed again", rec.header, "", withHeader, true},
        {"one packet cut", rec.header, "", cutOnce, true},
        {"1000-byte pieces", rec.header, "", pieces, true},
        {"encrypted, its key", encryptedHeader, kKey, encrypted, true},
        {"encrypted, no key", encryptedHeader, "", encrypted, true},
        {"encrypted, wrong key", encryptedHeader, "OTHER", encrypted, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // What the rewrite alone makes of the same input.
        std::string expectedHeader;
        std::string expectedPackets;
        streamfmt::StreamRewriter rewriter;
        // The rewriter run alone decides the expected bytes. Blocks of type 1 are the header and
        // all others are packets. Start itself must accept or refuse the key as the case says.
        ASSERT_EQ(c.taken, rewriter.Start(c.header, c.key, [&](int type, const std::string &block) {
            (type == 1 ? expectedHeader : expectedPackets) += block;
        }));
        // A refused start gets no data, leaving both expected parts empty.
        for (const std::string &block : c.blocks)
            if (c.taken)
                rewriter.Push(block.data(), block.size());

        CInstancePlay replay;
        replay.SetConvertHeader(c.header, c.key);
        for (const std::string &block : c.blocks)
            EXPECT_EQ(c.taken, replay.InputData(block.data(), static_cast<int>(block.size())));
        // The ring must hold exactly the rewritten header followed by the rewritten packets.
        EXPECT_TRUE(replay.GetBufferedStream() == expectedHeader + expectedPackets)
            << replay.GetBufferedStream().size() << " bytes against " << expectedHeader.size() << " + "
            << expectedPackets.size();
        // Taken cases give packets; the refused one gives none.
        EXPECT_EQ(c.taken, !expectedPackets.empty());
    }
}

TEST_F(InstantPlayTest, LiveReplayPlaysStepsSeeksSavesAndCleansUp)
{
    CInstancePlay replay;
    // Model 0, as this live test uses it; the playback test below uses 1.
    replay.SetModel(0);
    replay.SetPlayWnd(HWND(m_surface.winId()));
    replay.SetWatermarkInfo("用户", 320, 180);
    Feed(replay);
    // Nothing has been started, so there is no copy to save.
    EXPECT_FALSE(replay.SaveInstantFile("/tmp/never-written.mp4"));

    ASSERT_TRUE(replay.StartInstantPlay(-1, 0, false, ""));
    EXPECT_TRUE(replay.IsInstantPlaying());
    const std::string dataPath = replay.GetDataPath();
    const std::string copyPath = replay.GetCopyPath();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(dataPath)));
    // The data file lies in the folder that replay::PrivateTempDir names.
    EXPECT_TRUE(QString::fromStdString(dataPath).startsWith(replay::PrivateTempDir()));
    ASSERT_TRUE(SpinUntil([&] { return Colours() > 16; }));
    m_surface.grab().save(TestOutputDir() + "/engine-instant-replay.png");
    // About the four seconds of the captured recording.
    EXPECT_NEAR(4.0, double(replay.GetFileTime()), 1.0);
    EXPECT_GT(replay.GetFileTotalFrames(), 0u);

    // A start while playing only rewinds.
    ASSERT_TRUE(replay.StartInstantPlay(-1, 0, false, ""));
    EXPECT_EQ(dataPath, replay.GetDataPath());
    EXPECT_EQ(copyPath, replay.GetCopyPath());

    // Steps wrap round at either end; resume leaves frame mode.
    const int port = replay.GetPort();
    // Paused and seeked to the end, the step forward from the last frame has to wrap to the first.
    ASSERT_TRUE(replay.PauseInstantPlay(true));
    ASSERT_TRUE(replay.SetInstantPlayPos(1.0f));
    ASSERT_TRUE(SpinUntil([&] { return replay.GetCurrentFrameNum() + 1 >= replay.GetFileTotalFrames(); }));
    ASSERT_TRUE(replay.InstantPlayNextFrame());
    // If the first step only brought the last frame up, a second one makes the wrap.
    if (replay.GetCurrentFrameNum() + 1 >= replay.GetFileTotalFrames()) {
        ASSERT_TRUE(replay.InstantPlayNextFrame());
    }
    // Near the start after wrapping forward.
    EXPECT_LT(Davo_GetPlayPos(port), 0.1f);
    EXPECT_TRUE(replay.IsFrameMode());
    ASSERT_TRUE(replay.SetInstantPlayPos(0.0f));
    ASSERT_TRUE(SpinUntil([&] { return replay.GetCurrentFrameNum() == 0; }));
    // Stepping back from frame 0 wraps to near the end.
    ASSERT_TRUE(replay.InstantPlayPrevFrame());
    EXPECT_GT(Davo_GetPlayPos(port), 0.9f);
    ASSERT_TRUE(replay.PauseInstantPlay(false));
    EXPECT_FALSE(replay.IsFrameMode());
    // At the half position the played time settles within 1 s of half the file time.
    ASSERT_TRUE(replay.SetInstantPlayPos(0.5f));
    EXPECT_TRUE(SpinUntil([&] { return std::abs(double(replay.GetPlayedTime()) - replay.GetFileTime() / 2.0) <= 1; }));

    // Save as: the watermarked copy, once finished, plays.
    QTemporaryDir dest;
    const QString saved = dest.filePath("saved.mp4");
    // The save returns with the watermarked copy finished, and the saved file opens on a fresh
    // player port at about four seconds.
    ASSERT_TRUE(replay.SaveInstantFile(saved.toStdString()));
    EXPECT_TRUE(replay.IsMarkFileReady());
    int savedPort = -1;
    ASSERT_TRUE(Davo_GetPort(&savedPort));
    EXPECT_TRUE(Davo_OpenFile(savedPort, saved.toLocal8Bit().constData()));
    EXPECT_NEAR(4.0, double(Davo_GetFileTime(savedPort)), 1.0);
    // Closed and freed so that TearDown's port count is back to zero.
    Davo_CloseFile(savedPort);
    Davo_FreePort(savedPort);

    // Capture of the replayed picture.
    const QString capture = dest.filePath("capture.jpg");
    EXPECT_TRUE(replay.DoInsPlayCapture(capture));
    EXPECT_FALSE(QImage(capture).isNull());

    // Stopping a live replay deletes the data and copy files, frees the port and empties the
    // buffer, after which a capture fails.
    EXPECT_TRUE(replay.StopInstantPlay());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copyPath)));
    EXPECT_EQ(-1, replay.GetPort());
    EXPECT_EQ(0, replay.GetBufferedBytes());
    EXPECT_FALSE(replay.DoInsPlayCapture(capture));
}

TEST_F(InstantPlayTest, PlaybackReplayStopsItselfNearTheEndOrWhenStalled)
{
    CInstancePlay replay;
    // Model 1, the one this playback test uses.
    replay.SetModel(1);
    replay.SetPlayWnd(HWND(m_surface.winId()));
    Feed(replay);
    QSignalSpy stops(&replay, &CInstancePlay::sig_InstantStop);
    // Asked for far in the future: ends only when the shown time stands still.
    ASSERT_TRUE(replay.StartInstantPlay(-1, time(nullptr) + 86400, false, ""));
    ASSERT_TRUE(SpinUntil([&] { return Colours() > 16; }));
    // Just after the picture appears the shown time is moving, so the check sends no stop.
    replay.slot_PlayPosUpdate();
    EXPECT_EQ(0, stops.count());
    // Called again at once, the shown time has not moved: stalled.
    ASSERT_TRUE(replay.PauseInstantPlay(true));
    replay.slot_PlayPosUpdate();
    EXPECT_EQ(1, stops.count());
    // Asked for at a past moment: the shown time is within 2 s of it at once.
    ASSERT_TRUE(replay.PauseInstantPlay(false));
    // An end time of 1, long past, so the very next check stops it.
    ASSERT_TRUE(replay.StartInstantPlay(-1, 1, false, ""));
    replay.slot_PlayPosUpdate();
    EXPECT_EQ(2, stops.count());
    // An owner going away mutes it.
    replay.MuteStop();
    // After MuteStop the check sends no further stop even though the end time is still past.
    replay.slot_PlayPosUpdate();
    EXPECT_EQ(2, stops.count());
    // Stopping in playback keeps the buffered seconds.
    const int buffered = replay.GetBufferedBytes();
    // Unlike the live model in the test above, stopping here keeps the buffered bytes.
    EXPECT_TRUE(replay.StopInstantPlay());
    EXPECT_EQ(buffered, replay.GetBufferedBytes());
    EXPECT_GT(buffered, 0);
}

// The position check runs on the replay's thread and may find the replay's
// end while its engine goes on another thread: from the start of the
// engine's teardown the check sends no stop into the half-ended engine.
TEST_F(InstantPlayTest, PositionCheckSendsNoStopOnceItsEngineIsEnding)
{
    // held records that the engine thread has reached the observer and is waiting there.
    struct Gate : CommandGate {
        bool held = false;
    };
    // The observer captures the shared gate by value, so the gate stays valid on the engine's
    // thread.
    auto gate = std::make_shared<Gate>();
    auto engine = std::make_unique<CNetStreamLogic>();
    const CommandGateGuard guard{gate};
    // The engine's thread is held in a command, so its teardown waits for it
    // after its first steps.
    CNetStreamLogic::SetCommandObserverForTest([gate](int, const stPlayOperCmd &) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->held = true;
        gate->WaitOpen(lock);
    });
    engine->SetRunning(true);
    engine->start();
    // The replay is reached through the engine and is used below while the engine's teardown is
    // held.
    CInstancePlay *replay = engine->GetInstantPlay();
    replay->SetPlayWnd(HWND(m_surface.winId()));
    Feed(*replay);
    // Its end time has passed: the next check ends it.
    ASSERT_TRUE(replay->StartInstantPlay(-1, 0, false, ""));
    QSignalSpy stops(replay, &CInstancePlay::sig_InstantStop);
    stPlayOperCmd command;
    // Any command reaches the observer; a stop-download one is pushed to put the engine thread
    // into the gate.
    command.iCmd = PLAYOPER_STOP_DOWNLOAD;
    engine->PushCommand(command);
    ASSERT_TRUE(SpinUntil([&] {
        std::lock_guard<std::mutex> lock(gate->mutex);
        return gate->held;
    }));
    // The engine is deleted on another thread, since its teardown blocks until the held command
    // returns.
    CNetStreamLogic *ending = engine.release();
    std::thread teardown([ending] { delete ending; });
    // The teardown's first steps clear the running flag while the engine thread is still held;
    // that is the window the check below runs in.
    EXPECT_TRUE(SpinUntil([&] { return !ending->IsRunning(); }));
    EXPECT_TRUE(replay->IsInstantPlaying());
    // The position check would find the end here, yet it must send nothing.
    replay->slot_PlayPosUpdate();
    EXPECT_EQ(0, stops.count());
    // Opening the gate lets the command and then the teardown finish.
    gate->Open();
    teardown.join();
    // Runs deferred deletions still queued on this thread, so objects scheduled with deleteLater
    // are gone before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(InstantPlayTest, DestroyingAPlayingReplayFreesItsPortAndFiles)
{
    std::string dataPath, copyPath;
    {
        CInstancePlay replay;
        replay.SetPlayWnd(HWND(m_surface.winId()));
        Feed(replay);
        ASSERT_TRUE(replay.StartInstantPlay(-1, 0, false, ""));
        dataPath = replay.GetDataPath();
        copyPath = replay.GetCopyPath();
        EXPECT_EQ(1, mavro::faults::OpenPortCount());
    }
    // After the destructor no port stays open and both files are gone.
    EXPECT_EQ(0, mavro::faults::OpenPortCount());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copyPath)));
}

TEST_F(InstantPlayTest, SaveRightAfterTheStartWaitsForTheWholeCopy)
{
    CInstancePlay replay;
    replay.SetPlayWnd(HWND(m_surface.winId()));
    Feed(replay);
    ASSERT_TRUE(replay.StartInstantPlay(-1, 0, false, ""));
    QTemporaryDir dest;
    const QString saved = dest.filePath("early.mp4");
    // Asked for at once after the start, the save still returns only with the copy complete: the
    // saved file equals the copy file and holds more than the header.
    ASSERT_TRUE(replay.SaveInstantFile(saved.toStdString()));
    ASSERT_TRUE(replay.IsMarkFileReady());
    EXPECT_TRUE(ReadAll(QString::fromStdString(replay.GetCopyPath())) == ReadAll(saved));
    EXPECT_GT(ReadAll(saved).size(), Recording().header.size());
    replay.StopInstantPlay();
}

// The watermarked copy lags behind (its converter slowed by the writer
// library's test hooks): a save asked for meanwhile waits for the copy to
// finish and then copies all of it.
TEST_F(InstantPlayTest, SaveWhileASlowedCopyIsWrittenWaitsForTheWholeFile)
{
    const bool standardMp4 = CPublicConfig::GetInstance()->IsStandardMp4();
    // Forced to the standard MP4 so libavformat can read the saved file's duration; restored at
    // the end.
    CPublicConfig::GetInstance()->SetStandardMp4(true);
    ferrow::FerrowTestHooks hooks;
    hooks.blockLatencyMs = 300;
    hooks.targetType = 5; // the copy; the replay's own conversion keeps its pace
    ferrow::SetTestHooks(&hooks);
    // The hooks are read as the writers are made, so they are set before the replay is constructed
    // and can be cleared right after.
    auto replay = std::make_unique<CInstancePlay>();
    ferrow::SetTestHooks(nullptr); // taken by the writers as they are made
    replay->SetPlayWnd(HWND(m_surface.winId()));
    Feed(*replay);
    ASSERT_TRUE(replay->StartInstantPlay(-1, 0, false, ""));
    QTemporaryDir dest;
    const QString saved = dest.filePath("slowed.mp4");
    // With every block of the copy delayed 300 ms, the save has to wait for the end of conversion;
    // matching the copy file and lasting about four seconds shows that it did not copy a partial
    // file.
    ASSERT_TRUE(replay->SaveInstantFile(saved.toStdString()));
    ASSERT_TRUE(replay->IsMarkFileReady());
    EXPECT_TRUE(ReadAll(QString::fromStdString(replay->GetCopyPath())) == ReadAll(saved));
    EXPECT_NEAR(4.0, FormatSeconds(saved), 1.0);
    replay->StopInstantPlay();
    // The replay is destroyed before the setting goes back, so it runs its whole life under the
    // forced standard MP4.
    replay.reset();
    CPublicConfig::GetInstance()->SetStandardMp4(standardMp4);
}

TEST_F(InstantPlayTest, SavedStandardMp4HasTheDurationAndTheWatermark)
{
    const bool standardMp4 = CPublicConfig::GetInstance()->IsStandardMp4();
    CPublicConfig::GetInstance()->SetStandardMp4(true);
    QTemporaryDir dest;
    int edges[2] = {};
    // mark indexes edges, 0 without and 1 with the watermark, and is passed as the start's third
    // argument.
    for (bool mark : {false, true}) {
        SCOPED_TRACE(mark);
        CInstancePlay replay;
        replay.SetPlayWnd(HWND(m_surface.winId()));
        replay.SetWatermarkInfo("用户", 320, 180);
        Feed(replay);
        ASSERT_TRUE(replay.StartInstantPlay(-1, 0, mark, ""));
        const QString saved = dest.filePath(mark ? "marked.mp4" : "plain.mp4");
        ASSERT_TRUE(replay.SaveInstantFile(saved.toStdString()));
        EXPECT_NEAR(4.0, FormatSeconds(saved), 1.0);
        const QImage picture = FirstPicture(saved);
        ASSERT_FALSE(picture.isNull());
        if (mark)
            picture.save(TestOutputDir() + "/engine-instant-saved-watermark.png");
        // Burnt-in text adds sharp edges; the marked picture must count over 200 more than the
        // plain one.
        edges[mark] = SharpEdges(picture);
        replay.StopInstantPlay();
    }
    CPublicConfig::GetInstance()->SetStandardMp4(standardMp4);
    EXPECT_GT(edges[1], edges[0] + 200) << edges[0];
}

// Feeding on the data thread races starts, saves, stops, clears and the end
// of the object; meant to run under the sanitizers as well.
TEST_F(InstantPlayTest, FeedRacesRequestsAndTeardown)
{
    const auto &rec = Recording();
    for (int round = 0; round < 3; ++round) {
        auto replay = std::make_unique<CInstancePlay>();
        replay->SetPlayWnd(HWND(m_surface.winId()));
        std::atomic<bool> done{false};
        // The feeder keeps refeeding the header and blocks and clearing the buffer until done,
        // checking done between blocks so that it stops soon after being told.
        std::thread feeder([&] {
            while (!done) {
                replay->SetConvertHeader(rec.header, "");
                for (const std::string &block : rec.blocks) {
                    if (done)
                        break;
                    replay->InputData(block.data(), static_cast<int>(block.size()));
                }
                replay->ClearBuffer();
            }
        });
        QTemporaryDir dest;
        for (int i = 0; i < 4; ++i) {
            // Waits up to 2 s for data but goes on either way; the calls below race the feeder,
            // and their results are not checked.
            SpinUntil([&] { return replay->GetBufferedBytes() > 0; }, 2000);
            replay->StartInstantPlay(-1, 0, false, "");
            replay->InstantPlayNextFrame();
            replay->SaveInstantFile(dest.filePath("race.mp4").toStdString());
            // Odd rounds stop, and even rounds leave the replay playing into the next start.
            if (i % 2)
                replay->StopInstantPlay();
        }
        done = true;
        // The feeder is joined before the replay is destroyed, so reset never runs alongside
        // InputData.
        feeder.join();
        replay.reset();
    }
    // After three rounds no player port is left open.
    EXPECT_EQ(0, mavro::faults::OpenPortCount());
}

} // namespace
