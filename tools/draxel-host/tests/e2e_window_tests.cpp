// End to end through the harness: the test host embedding the video program
// under its own X server, in a fresh application folder, with the page
// simulator answering.
#include "E2eWindow.h"

#include "CParamParse.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QUuid>

namespace {

using e2e::ArtifactDir;
using e2e::PageAnswer;
using e2e::PageCommand;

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

// The host hands the initialisation to the control before the program has
// built its play area: the page's layout, not the stored one, is built and
// kept, and the page never hears of the stored layout's window count.
TEST(E2eHarness, InitBeforeThePlayAreaBuildsThePagesLayout)
{
    CE2eHarness run;
    ASSERT_TRUE(run.IsValid()) << run.Why().toStdString();
    run.WriteSetting("Layout", "Preview", "3"); // six windows
    ASSERT_TRUE(run.Start());
    run.Send(R"(init {"layout":2,"response":{"data":{"userName":"u"}}})"); // four windows
    ASSERT_TRUE(run.WaitForEvent("FireInitResult")) << run.HostStderr().toStdString();
    const int from = run.LineCount();
    run.Send(PageCommand("GetLayout"));
    ASSERT_TRUE(run.WaitForEvent("FireWndCount", CE2eHarness::kDefaultWaitMs, from));
    const QList<QJsonObject> counts = run.Events("FireWndCount");
    ASSERT_FALSE(counts.isEmpty());
    for (const QJsonObject &count : counts)
        EXPECT_EQ(count["arguments"]["wndNum"].toInt(), 4) << e2e::Compact(count).toStdString();
    ASSERT_EQ(run.Finish(), 0);
    EXPECT_EQ(run.ReadSetting("Layout", "Preview").toStdString(), "2");
}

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
    ASSERT_EQ(m_run.Finish(), 0);
    // Layout writes are coalesced off the GUI thread; the program's end
    // flushes them.
    EXPECT_EQ(m_run.ReadSetting("Layout", "Preview"), "4");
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
