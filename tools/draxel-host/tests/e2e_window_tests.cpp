// End to end through the harness: the test host embedding the video program
// under its own X server, in a fresh application folder, with the page
// simulator answering.
#include "CE2eHarness.h"
#include "PageCipher.h"

#include "CParamParse.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

QString Compact(const QJsonObject &obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

QString PageCommand(const QString &funcName, const QJsonObject &arguments = QJsonObject())
{
    QJsonObject command{{"funcName", funcName}};
    if (!arguments.isEmpty())
        command.insert("arguments", arguments);
    return QStringLiteral("request ") + Compact(command);
}

QString ArtifactDir()
{
    const QString dir = qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/../artifacts/draxel_host");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

CE2eHarness::Match PageAnswer(const QString &callBack)
{
    return [callBack](const QJsonObject &line) {
        return line["page"].toString() == "answer" && line["callBack"].toString() == callBack;
    };
}

TEST(E2eHarness, RunsTheHostAndTheProgramInAFolderOfTheirOwn)
{
    CE2eHarness run;
    ASSERT_TRUE(run.IsValid()) << run.Why().toStdString();
    EXPECT_EQ(run.ReadSetting("Ability", "openSound"), "1") << "written before the start";
    ASSERT_TRUE(run.Start());
    run.Send(R"(init {"response":{"data":{"userName":"u"}}})");
    ASSERT_TRUE(run.WaitForEvent("FireInitResult")) << run.HostStderr().toStdString();
    EXPECT_TRUE(run.VorlaRunning());
    run.Send("status");
    const auto status = run.WaitFor([](const QJsonObject &l) { return l["host"].toString() == "status"; });
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["containers"].toInt(), 1);
    EXPECT_EQ(run.Finish(), 0);
    EXPECT_FALSE(run.VorlaRunning());
    // The program logged into this run's folder.
    EXPECT_FALSE(run.VorlaLog().isEmpty());
}

TEST(E2eHarness, AMissingEventEndsTheWaitAtItsBound)
{
    CE2eHarness run;
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(run.WaitForEvent("NoSuchEvent", 1500));
    EXPECT_EQ(run.Finish(), 0);
}

// The window embedded and shown, the start-up report answered.
class EmbeddedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.IsValid()) << m_run.Why().toStdString();
        ASSERT_TRUE(m_run.Start());
        m_run.Send("init"); // no parameters, then the show-window command
        const auto version = m_run.WaitForEvent("FireOcxVersion");
        ASSERT_TRUE(version) << "no FireOcxVersion; host's errors:\n" << m_run.HostStderr().toStdString();
        m_publicKey = (*version)["event"]["arguments"]["pubkey"].toString();
    }
    void TearDown() override
    {
        if (m_run.VorlaRunning())
            EXPECT_EQ(m_run.Finish(), 0);
    }

    // "Init" as the page sends it, secrets encrypted with the program's key.
    void SendInit(const QString &token, int layout)
    {
        PageCipher cipher(m_publicKey.toStdString());
        const QJsonObject data{{"isEncrypt", 1},
                               {"appKey", cipher.Encrypt("e2e-app-key")},
                               {"quvexToken", cipher.Encrypt(token.toStdString())},
                               {"userName", "e2e"}};
        m_run.Send(PageCommand("Init", QJsonObject{{"layout", layout},
                                                   {"playBackAlarmOverlyingEnable", 1},
                                                   {"response", QJsonObject{{"data", data}}}}));
    }

    // The grid also reports its count by itself when the layout changes, so
    // a report of an earlier command may still be on its way: the answer is
    // the last report once they have stopped coming.
    int WndCount()
    {
        const int from = m_run.LineCount();
        m_run.Send(PageCommand("GetLayout"));
        if (!m_run.WaitForEvent("FireWndCount", CE2eHarness::kDefaultWaitMs, from))
            return -1;
        m_run.WaitFor([](const QJsonObject &) { return false; }, kReportsSettleMs, m_run.LineCount());
        int count = -1;
        for (int i = from; i < m_run.LineCount(); ++i)
            if (CE2eHarness::EventName(m_run.Lines()[i]) == "FireWndCount")
                count = m_run.Lines()[i]["event"]["arguments"]["wndNum"].toInt();
        return count;
    }
    static constexpr int kReportsSettleMs = 500;

    CE2eHarness m_run;
    QString m_publicKey;
};

// 1. The report of the start comes first, then the version and the key.
TEST_F(EmbeddedWindow, StartUpReportComesBeforeTheVersionAndTheKey)
{
    const int init = m_run.IndexOf([](const QJsonObject &l) { return CE2eHarness::EventName(l) == "FireInitResult"; });
    const int version =
        m_run.IndexOf([](const QJsonObject &l) { return CE2eHarness::EventName(l) == "FireOcxVersion"; });
    ASSERT_GE(init, 0);
    EXPECT_LT(init, version);
    EXPECT_EQ(m_run.Lines()[version]["event"]["arguments"]["version"].toString(), CParamParse::ProgramVersion());
    EXPECT_FALSE(m_publicKey.isEmpty());
}

// 2. The page's initialisation with encrypted secrets: the alarm types are
// asked for and answered, the layout is kept, the token never logged.
TEST_F(EmbeddedWindow, EncryptedInitAsksForAlarmTypesKeepsTheLayoutAndLogsNoToken)
{
    const QString token = QStringLiteral("plain-token-") + QUuid::createUuid().toString(QUuid::Id128);
    SendInit(token, 4);
    ASSERT_TRUE(m_run.WaitFor(PageAnswer("GetAlarmTypes"))) << "the alarm types were not asked for";
    EXPECT_EQ(m_run.ReadSetting("Layout", "Preview"), "4");
    ASSERT_EQ(m_run.Finish(), 0);
    const QString log = m_run.VorlaLog();
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(token)) << "the plain token is in the program's log";
}

// 3. The layout's window count, before and after the page changes it.
TEST_F(EmbeddedWindow, LayoutCountFollowsThePagesLayout)
{
    SendInit("t", 4);
    const int before = WndCount();
    EXPECT_GT(before, 0);
    m_run.Send(PageCommand("OPen_SetLayout", QJsonObject{{"Layout", 2}}));
    const int after = WndCount();
    EXPECT_GT(after, 0);
    EXPECT_NE(after, before);
}

// 4. Playback arrangement through the page and back through the pipe's mode
// command (pictures of both kept as artifacts).
TEST_F(EmbeddedWindow, ModelChangeBuildsPlaybackAndTheModeCommandGoesBackWithoutATip)
{
    SendInit("t", 4);
    EXPECT_GT(WndCount(), 0);
    const QString live = ArtifactDir() + "/live.png";
    const QString playback = ArtifactDir() + "/playback.png";
    m_run.Send("screenshot " + live);
    m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 1}}));
    EXPECT_GT(WndCount(), 0) << "the window answers after the switch";
    m_run.Send("screenshot " + playback);
    const QStringList tipsBefore = m_run.Tips();
    EXPECT_TRUE(tipsBefore.filter("切换至回放模式").size() == 1) << tipsBefore.join('\n').toStdString();
    m_run.Send("mode 0");
    EXPECT_GT(WndCount(), 0);
    EXPECT_EQ(m_run.Tips(), tipsBefore) << "a tip on the way back";
    ASSERT_EQ(m_run.Finish(), 0);
    const QImage liveShot(live);
    const QImage playbackShot(playback);
    ASSERT_FALSE(liveShot.isNull());
    ASSERT_FALSE(playbackShot.isNull());
    EXPECT_NE(liveShot, playbackShot) << "the arrangement did not change";
}

// The script's rules reach the window: an answer for another address is
// refused by its request tracker, a dropped one never comes.
TEST_F(EmbeddedWindow, StaleAndDroppedAnswersAreNotTaken)
{
    m_run.Send("stale GetAlarmTypes");
    SendInit("t", 4);
    ASSERT_TRUE(m_run.WaitFor(PageAnswer("GetAlarmTypes")));
    EXPECT_GT(WndCount(), 0); // the answer has been handled by now
    EXPECT_TRUE(m_run.VorlaLog().contains("answer not awaited, dropped: GetAlarmTypes"))
        << m_run.VorlaLog().split('\n').filter("AlarmType").join('\n').toStdString();

    m_run.Send("normal GetAlarmTypes"); // its own rule would hold over the one for all
    m_run.Send("drop *");
    const int from = m_run.LineCount();
    SendInit("t", 4);
    EXPECT_TRUE(m_run.WaitFor(
        [](const QJsonObject &l) { return l["page"].toString() == "dropped" && l["callBack"] == "GetAlarmTypes"; },
        CE2eHarness::kDefaultWaitMs, from));
    EXPECT_GT(WndCount(), 0);
    EXPECT_TRUE(m_run.PageLines("answer", "GetAlarmTypes", from).isEmpty());
}

// 5. Names the window does not know, or knows in another case, do nothing.
TEST_F(EmbeddedWindow, UnknownAndMiscasedNamesBringNothing)
{
    SendInit("t", 4);
    EXPECT_GT(WndCount(), 0);
    const QStringList tips = m_run.Tips();
    const int from = m_run.LineCount();
    for (const char *name : {"NoSuchCommand", "getlayout", "GETLAYOUT", "Getlayout", "init", ""})
        m_run.Send(PageCommand(name));
    EXPECT_GT(WndCount(), 0);
    int wndCounts = 0;
    for (int i = from; i < m_run.LineCount(); ++i)
        if (!CE2eHarness::EventName(m_run.Lines()[i]).isEmpty()) {
            EXPECT_EQ(CE2eHarness::EventName(m_run.Lines()[i]), "FireWndCount");
            ++wndCounts;
        }
    EXPECT_EQ(wndCounts, 1);
    EXPECT_EQ(m_run.Tips(), tips);
    EXPECT_TRUE(m_run.VorlaRunning());
}

// 6. The host releases the control while the program still has events
// queued for it: the program ends cleanly.
TEST_F(EmbeddedWindow, ReleaseWithEventsQueuedEndsTheProgramCleanly)
{
    SendInit("t", 4);
    EXPECT_GT(WndCount(), 0);
    for (int i = 0; i < 50; ++i)
        m_run.Send(PageCommand("GetLayout"));
    m_run.Send("release");
    EXPECT_TRUE(m_run.WaitVorlaGone());
    EXPECT_TRUE(m_run.VorlaLog().contains("event loop left (0)")) << m_run.VorlaLog().right(2000).toStdString();
    EXPECT_EQ(m_run.Finish(), 0);
}

} // namespace
