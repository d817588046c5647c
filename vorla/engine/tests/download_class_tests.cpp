// The download class: its message map, the calls the program makes, and the
// start path against the simulated cloud.
#include "CPublicConfig.h"
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"
#include "QtQDownloadClass.h"
#include "stInitParam.h"

#include "halvane/Halvane.h"
#include "halvane/HalvaneFaults.h"
#include "halvane/HalvaneSettings.h"
#include "mavro/Mavro.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

void SetToken(const QString &token)
{
    stInitParam param;
    param.quvexToken = token;
    CPublicConfig::GetInstance()->SetInitParam(param);
}

class DownloadClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvane::faults::Reset();
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        SetToken("token");
        // The cloud's token, as the program sets it at start (a test run on
        // its own has no earlier test that set it).
        ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
        m_sessions = halvane::faults::OpenSessionCount();
        m_recordPath = CPublicConfig::GetInstance()->GetRecordPath();
        m_pace = halvane::DownloadPace();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_sessions, halvane::faults::OpenSessionCount());
        // A test that points the recordings at its own temporary folder gives
        // the next tests of the process their folder back.
        CPublicConfig::GetInstance()->SetRecordPath(m_recordPath);
        halvane::SetDownloadPace(m_pace);
    }
    int m_sessions = 0;
    QString m_recordPath;
    double m_pace = 0;
};

TEST_F(DownloadClassTest, MessageMap)
{
    const std::pair<int, int> cases[] = {{0, 1}, {3, 3}, {4, 4}, {5, 2}, {20, 0}, {22, 7}, {115, 9}, {1, 0}, {99, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(c.second, QtQDownloadClass::MapMessageType(c.first)) << c.first;
}

TEST_F(DownloadClassTest, CallsWithoutASession)
{
    QtQDownloadClass download;
    EXPECT_TRUE(download.GetSavePath().isEmpty());
    EXPECT_TRUE(download.GetFileName().isEmpty());
    EXPECT_EQ(0, download.Tesmar_FreeSession_SDK());
    suite::LogCapture log;
    EXPECT_EQ(HALVANE_ERR_INVALID_SESSION, download.StopDownload());
    log.Stop();
    EXPECT_TRUE(log.Contains("Tesmar LastErrorCode:-10003"));
    EXPECT_EQ(QtQDownloadClass::kNotReady, download.Tesmar_StartSearchExtend_SDK("a", "b"));
    SetToken("");
    EXPECT_EQ(QtQDownloadClass::kNotReady, download.Tesmar_SetAccessToken_SDK());
    SetToken("token");
}

TEST_F(DownloadClassTest, StartPathDownloadsTheRecordingThatPlays)
{
    QTemporaryDir folder;
    CPublicConfig::GetInstance()->SetRecordPath(folder.path());
    halvane::SetDownloadPace(0);
    QtQDownloadClass download;
    // The session's thread sends the messages: taken queued, as the owner
    // does, so only this thread touches the list.
    QObject receiver;
    std::vector<int> codes;
    QObject::connect(
        &download, &QtQDownloadClass::sigMsgHandle, &receiver,
        [&codes](int iMsgType, int, const QByteArray &) { codes.push_back(iMsgType); }, Qt::QueuedConnection);
    ASSERT_EQ(0, download.Tesmar_AllocSessionEx_SDK());
    ASSERT_EQ(0, download.Tesmar_SetDataCallBack_SDK());
    ASSERT_EQ(0, download.Tesmar_SetAccessToken_SDK());
    ASSERT_EQ(0, download.Tesmar_SetSessionConfig_SDK());
    download.SetDownloadParam("店", "ENG00000001", "入口", "", 1);
    EXPECT_TRUE(download.GetFileName().endsWith(".mp4"));
    EXPECT_TRUE(download.GetFileName().startsWith(QString::fromUtf8("店_入口_")));
    EXPECT_EQ(1, download.GetDownloadAbility());
    const QString day = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    ASSERT_EQ(0, download.Tesmar_StartSearchExtend_SDK(day + " 12:00:00", day + " 12:00:04"));
    // Message 20 reaches slot_RecordFile, which starts the download; message 5 ends it.
    auto seen = [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    ASSERT_TRUE(SpinUntil([&] { return seen(2); }, 30000));
    EXPECT_TRUE(seen(0));
    const QString file = download.GetFullFileName();
    ASSERT_GT(QFile(file).size(), 0);
    int port = -1;
    ASSERT_TRUE(Davo_GetPort(&port));
    EXPECT_TRUE(Davo_OpenFile(port, file.toLocal8Bit().constData()));
    EXPECT_GT(Davo_GetFileTotalFrames(port), 0u);
    Davo_CloseFile(port);
    Davo_FreePort(port);
    download.StopDownload();
    EXPECT_EQ(0, download.Tesmar_FreeSession_SDK());
}

TEST_F(DownloadClassTest, EmptyFileListReportsNoFile)
{
    QtQDownloadClass download;
    QSignalSpy messages(&download, &QtQDownloadClass::sigMsgHandle);
    download.slot_RecordFile(R"({"FileSize":0})");
    download.slot_RecordFile("not json");
    ASSERT_EQ(2, messages.count());
    EXPECT_EQ(QtQDownloadClass::kMsgNoFile, messages.at(0).at(0).toInt());
    EXPECT_EQ(QtQDownloadClass::kErrNoFile, messages.at(0).at(1).toInt());
    EXPECT_TRUE(messages.at(0).at(2).toByteArray().isEmpty());
}

} // namespace
