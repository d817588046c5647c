// Local recording of a play window end to end: the simulated cloud's stream
// through the real converter into files that the player and libavformat open.
#include "MediaFiles.h"
#include "SingleWindowFixture.h"

#include "ferrow/FerrowTestHooks.h"
#include "halvane/ChannelTone.h"
#include "halvane/testing/SoundCheck.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <mutex>

namespace {

// The type of the box after the first ("ftyp") of an MP4 file.
std::string SecondBox(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray head = file.read(4096);
    if (head.size() < 8)
        return std::string();
    const uint32_t first = uint32_t(uint8_t(head[0])) << 24 | uint32_t(uint8_t(head[1])) << 16 |
                           uint32_t(uint8_t(head[2])) << 8 | uint8_t(head[3]);
    if (first < 8 || int(first) + 8 > head.size())
        return std::string();
    return head.mid(int(first) + 4, 4).toStdString();
}

class RecordTest : public PlayWindowFixture {
protected:
    void SetUp() override
    {
        PlayWindowFixture::SetUp();
        m_standardMp4 = CPublicConfig::GetInstance()->IsStandardMp4();
    }
    void TearDown() override
    {
        CNetStreamLogic::SetRecordFileLimitForTest(0);
        PlayWindowFixture::TearDown();
    }
    // Lets the stream run for about ms of real time.
    static void Run(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    bool m_standardMp4 = true;
};

TEST_F(RecordTest, RecordsAFileThatPlays)
{
    ASSERT_TRUE(Play());
    const QDateTime before = QDateTime::currentDateTime();
    m_oper->StartRecord();
    const stPlayResultParam started = WaitFor(PLAYRESULT_RECORD_STARTED);
    EXPECT_LE(std::abs(started.stFileInfo.llValue - before.toSecsSinceEpoch()), 2);
    EXPECT_TRUE(Engine()->IsRecording());
    Run(6000);
    m_oper->StopRecord();
    const stPlayResultParam saved = WaitFor(PLAYRESULT_RECORD_SAVED);
    const QFileInfo file(saved.stFileInfo.strFile);
    EXPECT_EQ(CPublicConfig::GetInstance()->GetRecordPath(), saved.stFileInfo.strDir);
    EXPECT_EQ(QFileInfo(saved.stFileInfo.strDir).absoluteFilePath(), file.absolutePath());
    EXPECT_TRUE(file.fileName().startsWith("store_gate1_")) << file.fileName().toStdString();
    EXPECT_TRUE(file.fileName().endsWith(".mp4"));
    EXPECT_GT(file.size(), 0);
    EXPECT_FALSE(Engine()->IsRecording());
    // Six seconds, give or take one group of pictures (2 s in the simulator).
    EXPECT_NEAR(6, PlayerSeconds(file.filePath()), 2.5);
    if (m_standardMp4) {
        EXPECT_NEAR(6, FormatSeconds(file.filePath()), 2.5);
        // Closed normally, the file is a plain MP4 with its index in front.
        EXPECT_EQ("moov", SecondBox(file.filePath()));
    }
}

TEST_F(RecordTest, ContainerTargetPlaysInThePlayer)
{
    CPublicConfig::GetInstance()->SetStandardMp4(false);
    ASSERT_TRUE(Play());
    m_oper->StartRecord();
    WaitFor(PLAYRESULT_RECORD_STARTED);
    Run(4000);
    m_oper->StopRecord();
    const stPlayResultParam saved = WaitFor(PLAYRESULT_RECORD_SAVED);
    CPublicConfig::GetInstance()->SetStandardMp4(m_standardMp4);
    EXPECT_NEAR(4, PlayerSeconds(saved.stFileInfo.strFile), 2.5);
}

TEST_F(RecordTest, RecordingsOfAChannelWithSoundPlayItBack)
{
    mavro::faults::CaptureSound(true);
    for (const bool standardMp4 : {true, false}) {
        SCOPED_TRACE(standardMp4 ? "MP4" : "our container");
        CPublicConfig::GetInstance()->SetStandardMp4(standardMp4);
        NewWindow();
        ASSERT_TRUE(Play("SND00000006"));
        m_oper->StartRecord();
        WaitFor(PLAYRESULT_RECORD_STARTED, standardMp4 ? 1 : 2);
        Run(3000);
        m_oper->StopRecord();
        const stPlayResultParam saved = WaitFor(PLAYRESULT_RECORD_SAVED, standardMp4 ? 1 : 2);
        // The channel's tone, for about the length of the pictures.
        const std::vector<short> heard = PlayerSound(saved.stFileInfo.strFile);
        EXPECT_GE(heard.size(), size_t(8000 * 3 / 2)) << saved.stFileInfo.strFile.toStdString();
        EXPECT_NEAR(halvane::kTonePeak, halvane::testing::ToneAmplitude(heard, halvane::ChannelToneHz(1), 1024),
                    halvane::kTonePeak * 0.1);
    }
    CPublicConfig::GetInstance()->SetStandardMp4(m_standardMp4);
}

TEST_F(RecordTest, EmptyMissingAndRefusedStarts)
{
    ASSERT_TRUE(Play());
    // Deleted before the stop: 43.
    m_oper->StartRecord();
    WaitFor(PLAYRESULT_RECORD_STARTED);
    const QString path = Engine()->GetRecordFilePath();
    Run(500);
    ASSERT_TRUE(QFile::remove(path));
    m_oper->StopRecord();
    WaitFor(PLAYRESULT_RECORD_FAILED);

    // A second start while recording is refused; the first recording goes on.
    m_results.clear();
    m_oper->StartRecord();
    WaitFor(PLAYRESULT_RECORD_STARTED);
    const QString first = Engine()->GetRecordFilePath();
    m_oper->StartRecord();
    WaitFor(PLAYRESULT_RECORD_START_FAILED);
    EXPECT_TRUE(Engine()->IsRecording());
    EXPECT_EQ(first, Engine()->GetRecordFilePath());
    Run(3000);
    m_oper->StopRecord();
    const stPlayResultParam saved = WaitFor(PLAYRESULT_RECORD_SAVED);
    EXPECT_EQ(first, saved.stFileInfo.strFile);
    EXPECT_GT(PlayerSeconds(first), 0u);
}

TEST_F(RecordTest, StopRightAfterStartIsEmpty)
{
    // The stream's blocks come on the cloud's thread, beside the engine's:
    // one may reach the converter between a start and a stop however close
    // they are, and a converted block is a recording (41). This window's
    // converters take no block, so the stop finds the file there and empty.
    ferrow::FerrowTestHooks refuseAll;
    refuseAll.refuseAfterBlocks = 0;
    ferrow::SetTestHooks(&refuseAll);
    NewWindow();
    ferrow::SetTestHooks(nullptr); // taken by the converters as they are made
    ASSERT_TRUE(Play());
    m_oper->StartRecord();
    m_oper->StopRecord();
    WaitFor(PLAYRESULT_RECORD_STARTED);
    WaitFor(PLAYRESULT_RECORD_EMPTY);
    EXPECT_EQ(0, Count(PLAYRESULT_RECORD_SAVED));
    const QFileInfo file(Engine()->GetRecordFilePath());
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(0, file.size());
}

TEST_F(RecordTest, ConverterStartFailureLeavesNoFile)
{
    ASSERT_TRUE(Play());
    // A header the converter cannot read makes its start fail.
    const QString folder = CPublicConfig::GetInstance()->GetRecordPath();
    const int filesBefore = QDir(folder).entryList(QDir::Files).size();
    std::string header(CNetStreamLogic::kRecordHeaderSize, '\xEE');
    CNetStreamLogic::SetCommandObserverForTest([&](int, const stPlayOperCmd &cmd) {
        if (cmd.iCmd == PLAYOPER_START_RECORD)
            Engine()->SetRecordHeader(header.data(), int(header.size()));
    });
    halvane::faults::SetStreamFault("", -1, halvane::faults::StreamFault::Stall);
    m_oper->StartRecord();
    WaitFor(PLAYRESULT_RECORD_START_FAILED);
    CNetStreamLogic::SetCommandObserverForTest({});
    EXPECT_FALSE(Engine()->IsRecording());
    EXPECT_FALSE(Engine()->IsRecordFileOpen());
    EXPECT_EQ(filesBefore, QDir(folder).entryList(QDir::Files).size());
    EXPECT_EQ(0, Count(PLAYRESULT_RECORD_STARTED));
}

TEST_F(RecordTest, ContinuationFilesEachPlayFromTheirStart)
{
    CNetStreamLogic::SetRecordFileLimitForTest(150 * 1024);
    ASSERT_TRUE(Play());
    m_oper->StartRecord();
    WaitFor(PLAYRESULT_RECORD_STARTED);
    const QString first = Engine()->GetRecordFilePath();
    EXPECT_TRUE(SpinUntil([&] { return Engine()->GetRecordFilePath() != first; }, 30000));
    const QString second = Engine()->GetRecordFilePath();
    EXPECT_TRUE(SpinUntil([&] { return QFileInfo(second).size() > 60 * 1024; }, 30000));
    m_oper->StopRecord();
    const stPlayResultParam saved = WaitFor(PLAYRESULT_RECORD_SAVED);
    EXPECT_EQ(Engine()->GetRecordFilePath(), saved.stFileInfo.strFile);
    // Continuation names: the base name (store, channel, start time) and a UUID.
    const QString base = QFileInfo(first).fileName().section('_', 0, 2).remove('_');
    EXPECT_TRUE(QFileInfo(second).fileName().startsWith(base)) << second.toStdString();
    // A full file is finished off the data thread; the stopped one at once.
    EXPECT_TRUE(SpinUntil([&] { return SecondBox(first) == "moov"; }, 30000));
    EXPECT_EQ("moov", SecondBox(second));
    // Less the fragments' own headers, which the plain file does without.
    EXPECT_GE(QFileInfo(first).size(), 140 * 1024);
    for (const QString &path : {first, second})
        EXPECT_GT(PlayerSeconds(path), 0u) << path.toStdString();
}

TEST_F(RecordTest, StopMessageEndsTheRecording)
{
    ASSERT_TRUE(Play());
    m_oper->StartRecord();
    WaitFor(PLAYRESULT_RECORD_STARTED);
    Run(2000);
    // The cloud's stop message, on the session's own thread while data flows.
    ASSERT_EQ(1, halvane::faults::SendMessage("ENG00000001", 1, TESMAR_MSG_PLAY_STOP, 0));
    const stPlayResultParam saved = WaitFor(PLAYRESULT_RECORD_SAVED);
    EXPECT_FALSE(Engine()->IsRecording());
    EXPECT_GT(PlayerSeconds(saved.stFileInfo.strFile), 0u);
}

TEST_F(RecordTest, TheDebugSwitchDumpsTheStreamAndTheRecordingLedByItsHeader)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    const QString saved = config->ReadValue("Switch", "debug");
    // The switch goes back even when an assertion ends the test.
    struct Restore {
        CPublicConfig *config;
        QString debug;
        ~Restore() { config->WriteValue("Switch", "debug", debug); }
    } restore{config, saved};
    suite::LogCapture recordEnds(
        [](const suite::LogLine &line) { return line.text.find("qxw SUBTOOL_RECORD_E End") != std::string::npos; });
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug);
        config->WriteValue("Switch", "debug", debug ? "1" : "0");
        for (const QString &old : QDir(AppDir()).entryList({"All_*"}, QDir::Files))
            QFile::remove(QDir(AppDir()).filePath(old));
        recordEnds.Clear();
        m_results.clear();
        ASSERT_TRUE(Play());
        Run(500);
        m_oper->StartRecord();
        WaitFor(PLAYRESULT_RECORD_STARTED);
        Run(1500);
        m_oper->StopRecord();
        WaitFor(PLAYRESULT_RECORD_SAVED);
        const QString dump = QString::fromUtf8(Engine()->GetDumpFileName());
        if (debug) {
            ASSERT_FALSE(dump.isEmpty());
            EXPECT_EQ(QFileInfo(dump).absolutePath(), QDir(AppDir()).absolutePath());
            QFile whole(dump), recorded(dump + "1");
            ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
            ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
            const QByteArray all = whole.readAll();
            const QByteArray part = recorded.readAll();
            EXPECT_GT(part.size(), 40);
            EXPECT_LT(part.size(), all.size()) << "only the recorded blocks";
            // The stream's header leads both.
            EXPECT_EQ(part.left(40), all.left(40));
        } else {
            EXPECT_TRUE(dump.isEmpty());
            EXPECT_TRUE(QDir(AppDir()).entryList({"All_*"}, QDir::Files).isEmpty());
        }
        EXPECT_EQ(recordEnds.Size(), 1u) << "once, at the first recorded block";
        NewWindow();
    }
}

TEST_F(RecordTest, WatermarkIsBurntIntoThePicture)
{
    int light[2] = {};
    for (bool mark : {false, true}) {
        // The engine reads the switch when it is made.
        SetPage(mark);
        NewWindow();
        ASSERT_TRUE(Play());
        m_results.clear();
        m_oper->StartRecord();
        WaitFor(PLAYRESULT_RECORD_STARTED);
        Run(2500);
        m_oper->StopRecord();
        const stPlayResultParam saved = WaitFor(PLAYRESULT_RECORD_SAVED);
        const QImage picture = FirstPicture(saved.stFileInfo.strFile);
        ASSERT_FALSE(picture.isNull()) << mark;
        if (mark)
            picture.save(TestOutputDir() + "/engine-record-watermark.png");
        light[mark] = SharpEdges(picture);
    }
    SetPage(false);
    // The user name is drawn in a light colour across the picture.
    EXPECT_GT(light[1], light[0] + 200) << light[0];
}

} // namespace
