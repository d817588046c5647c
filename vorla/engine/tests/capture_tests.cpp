// Pictures of a play window: snapshots, picture data, repeated capture,
// screen grab, and the process-wide file sequence.
#include "SingleWindowFixture.h"

#include "CBase64.h"
#include "CInstancePlay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <thread>

namespace {

// 8 threads of 1000 calls give 8000 values from one shared counter; all of them must lie in 0..99,
// all 100 values must appear, and the counts may differ by at most one (80 each when evenly
// shared).
TEST(FileSequence, ThreadsShareOneCounterInZeroToNinetyNine)
{
    constexpr int kThreads = 8;
    constexpr int kCalls = 1000;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < kCalls; ++i)
                seen[t].push_back(CNetStreamLogic::GetFileSequence());
        });
    for (auto &thread : threads)
        thread.join();
    std::map<int, int> counts;
    for (const auto &values : seen)
        for (int value : values) {
            ASSERT_GE(value, 0);
            ASSERT_LE(value, 99);
            ++counts[value];
        }
    ASSERT_EQ(100u, counts.size());
    // low starts at 8000, the highest count any value could reach.
    int low = kThreads * kCalls, high = 0;
    for (const auto &entry : counts) {
        low = std::min(low, entry.second);
        high = std::max(high, entry.second);
    }
    EXPECT_LE(high - low, 1);
    // One thread alone counts on in turn.
    const int first = CNetStreamLogic::GetFileSequence();
    // The counter wraps after 99: if first is 98, the calls return 99, 0, 1 and so on, which is
    // (first + i) % 100.
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ((first + i) % 100, CNetStreamLogic::GetFileSequence());
}

// The bucket name and a dot go right after the scheme, or at the front when there is no scheme,
// and any port is kept; an empty endpoint gives just the bucket and a dot.
TEST(BucketEndpoint, BucketGoesInFrontOfTheHost)
{
    struct Case {
        const char *endpoint;
        const char *expected;
    };
    for (const Case &c : {Case{"https://oss.example.com", "https://shots.oss.example.com"},
                          Case{"http://s3.local:9000", "http://shots.s3.local:9000"},
                          Case{"oss.example.com", "shots.oss.example.com"}, Case{"", "shots."}})
        EXPECT_EQ(c.expected, CNetStreamLogic::BucketEndpoint(c.endpoint, "shots")) << c.endpoint;
}

// Adds to the play-window fixture a list of the texts the operator's picture-data signal carries,
// in the order they arrive.
class CaptureTest : public PlayWindowFixture {
protected:
    void SetUp() override
    {
        PlayWindowFixture::SetUp();
        QObject::connect(m_oper.get(), &CPlayOper::sig_ReportPictureData, m_oper.get(),
                         [this](QString text) { m_pictureData.push_back(text); });
    }
    // Picture files left in the engine's private temp directory; the web-capture tests expect none
    // to remain.
    QStringList TempPictures() const
    {
        return QDir(CNetStreamLogic::PrivateTempDir()).entryList({"*.jpg"}, QDir::Files);
    }
    QStringList m_pictureData;
};

// Two file snapshots must give two different paths in the configured snap folder; each name has 14
// digits and then 3 digits, and each picture has the decoder's resolution.
TEST_F(CaptureTest, SnapshotIsSavedInTodaysFolderWithItsNumber)
{
    ASSERT_TRUE(Play());
    int width = 0, height = 0;
    Engine()->GetDavoCtrl()->GetResolution(width, height);
    m_oper->StartCapture(CAPTURE_TO_FILE, 0);
    m_oper->StartCapture(CAPTURE_TO_FILE, 0);
    // Waits with a count of 2, since both captures are expected to report as saved.
    WaitFor(PLAYRESULT_CAPTURE_SAVED, 2);
    std::vector<QString> paths;
    for (const auto &r : m_results)
        if (r.enMsgType == PLAYRESULT_CAPTURE_SAVED)
            paths.push_back(r.stFileInfo.strFile);
    ASSERT_EQ(2u, paths.size());
    EXPECT_NE(paths[0], paths[1]);
    const QRegularExpression name("^store_gate1_\\d{14}_\\d{3}\\.jpg$");
    for (const QString &path : paths) {
        const QFileInfo info(path);
        EXPECT_TRUE(name.match(info.fileName()).hasMatch()) << path.toStdString();
        EXPECT_EQ(QFileInfo(CPublicConfig::GetInstance()->GetSnapPath()).absoluteFilePath(), info.absolutePath());
        const QImage picture(path, "JPG");
        // The saved JPEG must have the resolution read from the decoder before the captures.
        EXPECT_EQ(QSize(width, height), picture.size());
    }
    // Nothing records: no recording folder in the result.
    EXPECT_TRUE(m_results.back().stFileInfo.strDir.isEmpty());
    // The 800 ms wait after each snapshot went through the engine's wait.
    EXPECT_GE(m_waits.total, 1600);
}

// The same capture runs with the watermark off and then on, and the two pictures are compared
// pixel by pixel.
TEST_F(CaptureTest, SnapshotIsMaskedWithTheUserName)
{
    QImage pictures[2];
    for (bool mark : {false, true}) {
        SetPage(mark);
        NewWindow();
        ASSERT_EQ(mark, Engine()->IsWaterMark());
        ASSERT_TRUE(Play());
        // A stall fault is set before the capture and reset at the end of the round, so the next
        // round's Play starts without it.
        halvane::faults::SetStreamFault("", -1, halvane::faults::StreamFault::Stall);
        m_results.clear();
        m_oper->StartCapture(CAPTURE_TO_FILE, 0);
        const QString path = WaitFor(PLAYRESULT_CAPTURE_SAVED).stFileInfo.strFile;
        // The mark is stamped after the result.
        Drain();
        // The pictures are indexed by the flag: 0 holds the plain picture and 1 the marked one.
        pictures[mark] = QImage(path, "JPG");
        halvane::faults::Reset();
    }
    SetPage(false);
    pictures[1].save(TestOutputDir() + "/engine-snapshot-mask.png");
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    int differing = 0;
    // Every second pixel on both axes is sampled; a pixel counts when its grey levels differ by
    // more than 8, and more than 100 such pixels must be found.
    for (int y = 0; y < pictures[0].height(); y += 2)
        for (int x = 0; x < pictures[0].width(); x += 2)
            if (std::abs(qGray(pictures[0].pixel(x, y)) - qGray(pictures[1].pixel(x, y))) > 8)
                ++differing;
    EXPECT_GT(differing, 100);
}

TEST_F(CaptureTest, PictureDataIsTheJpegAsBase64)
{
    // Nothing playing: 35 and no text.
    m_oper->StartCapture(CAPTURE_WEB_DATA, 0);
    WaitFor(PLAYRESULT_CAPTURE_DATA_DONE);
    // Lets any queued picture-data text arrive before the empty check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_pictureData.isEmpty());

    ASSERT_TRUE(Play());
    m_oper->StartCapture(CAPTURE_WEB_DATA, 0);
    // This is the second data-done report, after the one from the capture with nothing playing.
    WaitFor(PLAYRESULT_CAPTURE_DATA_DONE, 2);
    ASSERT_TRUE(SpinUntil([&] { return m_pictureData.size() == 1; }));
    std::string bytes;
    ASSERT_TRUE(CBase64::Decode(m_pictureData[0].toStdString(), &bytes));
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar *>(bytes.data()), int(bytes.size()), "JPG");
    EXPECT_FALSE(picture.isNull());
    // The JPEG made for the web data must not be left in the temp directory.
    EXPECT_TRUE(TempPictures().isEmpty());
}

// Gives an empty array when the file cannot be opened; the callers treat empty as a failed read.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(CaptureTest, CapturesDuringAReplayTakeTheReplaysPicture)
{
    ASSERT_TRUE(Play());
    CInstancePlay *replay = Engine()->GetInstantPlay();
    // Waits up to 15 s until the replay buffer holds at least 2 seconds, so the replay has
    // something to show.
    ASSERT_TRUE(SpinUntil([&] { return replay->GetTableSeconds() >= 2; }, 15000));
    stInstantRequst start(1);
    m_oper->HandleInstantRequest(start);
    ASSERT_TRUE(SpinUntil([&] { return replay->IsInstantPlaying(); }));
    ASSERT_TRUE(SpinUntil([&] { return replay->GetCurrentFrameNum() > 0; }));
    ASSERT_TRUE(replay->PauseInstantPlay(true));
    // The paused replay's picture, once it no longer changes.
    QTemporaryDir dir;
    const QString own = dir.filePath("own.jpg");
    QByteArray shown;
    // Captures the replay again and again until two captures in a row are identical and not empty,
    // which shows the paused picture is stable.
    ASSERT_TRUE(SpinUntil([&] {
        const QByteArray before = shown;
        if (!replay->DoInsPlayCapture(own))
            return false;
        shown = FileBytes(own);
        return !shown.isEmpty() && shown == before;
    }));

    // The snapshot and the picture data are that picture, not the live one.
    m_oper->StartCapture(CAPTURE_TO_FILE, 0);
    const stPlayResultParam saved = WaitFor(PLAYRESULT_CAPTURE_SAVED);
    EXPECT_TRUE(FileBytes(saved.stFileInfo.strFile) == shown);
    m_oper->StartCapture(CAPTURE_WEB_DATA, 0);
    WaitFor(PLAYRESULT_CAPTURE_DATA_DONE);
    ASSERT_TRUE(SpinUntil([&] { return m_pictureData.size() == 1; }));
    std::string bytes;
    ASSERT_TRUE(CBase64::Decode(m_pictureData[0].toStdString(), &bytes));
    EXPECT_TRUE(QByteArray::fromStdString(bytes) == shown);

    // Once the replay stops, the live picture is taken again. The simulated
    // clip loops every few seconds, so one live picture may match the paused
    // one by chance; the live view moves on, the paused replay would not.
    stInstantRequst stop(4);
    m_oper->HandleInstantRequest(stop);
    ASSERT_TRUE(SpinUntil([&] { return !replay->IsInstantPlaying(); }));
    bool moved = false;
    int seen[6] = {};
    // Up to four live captures are taken, each after the OSD time differs from the one before, and
    // the loop stops at the first that differs from the paused picture.
    for (int capture = 1; capture <= 4 && !moved; ++capture) {
        // The next try only once the live view shows another second.
        int now[6] = {};
        ASSERT_TRUE(SpinUntil([&] { return Engine()->GetCurrentOsdTime(now) && !std::equal(now, now + 6, seen); }));
        std::copy(now, now + 6, seen);
        m_oper->StartCapture(CAPTURE_TO_FILE, 0);
        // The count is 1 + capture because the snapshot taken during the replay already gave one
        // saved report.
        const QByteArray live = FileBytes(WaitFor(PLAYRESULT_CAPTURE_SAVED, 1 + capture).stFileInfo.strFile);
        ASSERT_FALSE(live.isEmpty());
        moved = live != shown;
    }
    EXPECT_TRUE(moved) << "every capture after the stop was the paused replay's picture";
}

TEST_F(CaptureTest, Base64TextHasALimit)
{
    const QString dir = CNetStreamLogic::PrivateTempDir();
    ASSERT_FALSE(dir.isEmpty());
    // 0x7700 covers every owner and user bit of QFileDevice::Permissions, and the expectation
    // holds only when all of them are set on the directory.
    EXPECT_EQ(0700, int(QFileInfo(dir).permissions() & 0x7700) == 0x7700 ? 0700 : 0);
    struct Case {
        int size;
        bool fits;
    };
    // 3932160 bytes still fit and one byte more does not; a file that fits gives base64 of length
    // (n + 2) / 3 * 4, for example 3 bytes give 4 characters and 3932160 bytes give 5242880, while
    // a file that is too big leaves the text empty.
    for (const Case &c : {Case{3, true}, Case{3932160, true}, Case{3932161, false}}) {
        const QString path = dir + "/big.bin";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.size, 'j'));
        file.close();
        QByteArray text;
        EXPECT_EQ(c.fits, Engine()->getPicBase64Data(QFile::encodeName(path), text)) << c.size;
        EXPECT_EQ(c.fits ? (c.size + 2) / 3 * 4 : 0, text.size()) << c.size;
        QFile::remove(path);
    }
    // A file that is not there leaves the text as it was.
    QByteArray kept = "kept";
    // A missing file still makes the call return true.
    EXPECT_TRUE(Engine()->getPicBase64Data(QFile::encodeName(dir + "/none.jpg"), kept));
    EXPECT_EQ("kept", kept);
}

TEST_F(CaptureTest, RepeatedCaptureWritesAtFirstSuccessOrGivesUp)
{
    // Nothing to capture: 50 tries, 100 ms apart, then 45. Each try does
    // real work, so a slow build takes far longer than the waits add up to.
    m_oper->StartCapture(CAPTURE_REPEAT, 0);
    WaitFor(PLAYRESULT_REPEAT_CAPTURE_FAILED, 1, 120000);
    // Fifty tries leave 49 gaps between them: 49 * 100 = 4900 ms of waits.
    EXPECT_EQ(49 * 100, m_waits.total);

    ASSERT_TRUE(Play());
    const QDir folder(CPublicConfig::GetInstance()->GetSnapPath());
    // Counts the pictures first, because the repeat capture must add exactly one file when its
    // first try succeeds.
    const int before = folder.entryList({"*.jpg"}, QDir::Files).size();
    m_results.clear();
    m_oper->StartCapture(CAPTURE_REPEAT, 0);
    // Kind 5 does nothing.
    m_oper->StartCapture(ENUM_CAPTURE_TYPE(5), 0);
    Drain();
    // Neither the successful repeat capture nor kind 5 reports anything.
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(before + 1, folder.entryList({"*.jpg"}, QDir::Files).size());
}

TEST_F(CaptureTest, WebCaptureWithAnUnknownModeFails)
{
    ASSERT_TRUE(Play());
    m_results.clear();
    // Only the waits made after this point count, so the 400 ms belongs to the failing upload.
    const int waited = m_waits.total;
    m_oper->StartCapture(CAPTURE_WEB_UPLOAD, 2);
    WaitFor(PLAYRESULT_UPLOAD_FAILED);
    EXPECT_EQ(400, m_waits.total - waited);
    EXPECT_TRUE(TempPictures().isEmpty());
}

TEST_F(CaptureTest, ScreenGrabSavesTheSurface)
{
    ASSERT_TRUE(Play());
    const QString path = CNetStreamLogic::PrivateTempDir() + "/grab.jpg";
    // Mode 1 grabs the surface into a file whose size is the surface size times its device pixel
    // ratio; mode 2 fails.
    ASSERT_TRUE(Engine()->CaptureByMode(path, 1));
    const QImage grab(path, "JPG");
    EXPECT_EQ(m_surface.size() * m_surface.devicePixelRatioF(), grab.size());
    QFile::remove(path);
    EXPECT_FALSE(Engine()->CaptureByMode(path, 2));
}

} // namespace
