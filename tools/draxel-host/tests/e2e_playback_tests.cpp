// Playback end to end: the test host embedding the video program under its
// own X server, the page simulator answering, and a catalogue of the test's
// own whose recordings last seconds, so segment ends arrive while the test
// waits. The program's log shows what the window played.
#include "CE2eHarness.h"
#include "E2eCatalogue.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace {

const char kSerial[] = "E2EPB0001";
const char kPoolSerial[] = "E2EPB0002";
const char kAllDaySerial[] = "E2EPB0003";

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

// Yesterday by default: a past day with recordings.
QString Day(int daysAgo = 1)
{
    return QDate::currentDate().addDays(-daysAgo).toString("yyyy-MM-dd");
}

QString At(const char *time, int daysAgo = 1)
{
    return Day(daysAgo) + " " + time;
}

QJsonObject Channel(int no, const QJsonArray &spans, const QJsonArray &cloudSpans, const char *serial = kSerial)
{
    return QJsonObject{{"channelCode", ""},
                       {"channelId", QString("%1-%2").arg(serial).arg(no)},
                       {"channelName", QString("回放%1").arg(no)},
                       {"channelNo", no},
                       {"levels", QJsonArray{0, 1}},
                       {"presets", QJsonArray{}},
                       {"recording", QJsonObject{{"dailySpans", spans},
                                                 {"fileMinutes", 60},
                                                 {"keepDays", 30},
                                                 {"noRecordDates", QJsonArray{}},
                                                 {"noRecordEvery", 0},
                                                 {"noRecordOffset", 0},
                                                 {"sources", QJsonObject{{"2", cloudSpans}}}}},
                       {"support_ptz", 0},
                       {"support_talk", 0}};
}

// Channel 1: three local segments of four seconds. Channel 2: two allowed
// daily spans, and one cloud recording over both. Channel 3: hours, for the
// picture of the time line.
QByteArray Catalogue()
{
    const QJsonArray levels{
        QJsonObject{
            {"height", 180}, {"streamType", 2}, {"videoLevel", 0}, {"videoQualityName", "流畅"}, {"width", 320}},
        QJsonObject{
            {"height", 360}, {"streamType", 2}, {"videoLevel", 1}, {"videoQualityName", "标清"}, {"width", 640}}};
    const QJsonArray channels{
        Channel(1, {"10:00:00-10:00:04", "10:00:10-10:00:14", "10:00:20-10:00:24"}, {"12:00:00-12:00:04"}),
        Channel(2, {"10:00:05-10:00:09", "10:00:20-10:00:24"}, {"10:00:00-10:00:30"}),
        Channel(3, {"06:00:00-09:00:00", "11:00:00-13:30:00", "15:00:00-19:00:00"}, {"20:00:00-21:00:00"})};
    const QJsonObject device{{"deviceClass", 0},   {"deviceModel", "NVR-4"}, {"deviceSerial", kSerial},
                             {"deviceType", 2},    {"isEncrypt", 0},         {"online", 1},
                             {"validateCode", ""}, {"channels", channels}};
    const QJsonObject store{{"storeId", "SPB"}, {"storeName", "回放店"}, {"devices", QJsonArray{device}}};
    // A pool page plays today up to now: two channels recorded all day give
    // it records at whatever hour the test runs.
    const QJsonArray allDay{"00:00:00-23:59:59"};
    const QJsonArray poolChannels{Channel(1, allDay, {}, kPoolSerial), Channel(2, allDay, {}, kPoolSerial)};
    const QJsonObject poolDevice{{"deviceClass", 0},   {"deviceModel", "NVR-4"},  {"deviceSerial", kPoolSerial},
                                 {"deviceType", 2},    {"isEncrypt", 0},          {"online", 1},
                                 {"validateCode", ""}, {"channels", poolChannels}};
    const QJsonObject poolStore{{"storeId", "POOL"}, {"storeName", "轮巡店"}, {"devices", QJsonArray{poolDevice}}};
    // Three more recorded all day, in a store of their own.
    const QJsonArray allDayChannels{Channel(1, allDay, {}, kAllDaySerial), Channel(2, allDay, {}, kAllDaySerial),
                                    Channel(3, allDay, {}, kAllDaySerial)};
    QJsonObject allDayDevice = poolDevice;
    allDayDevice["deviceSerial"] = kAllDaySerial;
    allDayDevice["channels"] = allDayChannels;
    const QJsonObject allDayStore{
        {"storeId", "ALLDAY"}, {"storeName", "全天店"}, {"devices", QJsonArray{allDayDevice}}};
    return QJsonDocument(QJsonObject{{"qualityLevels", levels}, {"stores", QJsonArray{store, poolStore, allDayStore}}})
        .toJson();
}

// The page's playback of a channel on the day so many days ago; day 0 sends
// no times, a normal playback of today.
QJsonObject PlaybackArgs(int channelNo, int daysAgo = 1, const char *serial = kSerial)
{
    QJsonObject data{{"deviceSerial", serial},
                     {"channelNo", channelNo},
                     {"channelId", QString("%1-%2").arg(serial).arg(channelNo)},
                     {"channelName", QString("回放%1").arg(channelNo)},
                     {"storeName", "回放店"},
                     {"storeId", "SPB"}};
    if (daysAgo > 0) {
        data.insert("startTime", At("00:00:00", daysAgo));
        data.insert("endTime", At("23:59:59", daysAgo));
    }
    return QJsonObject{{"response", QJsonObject{{"data", data}}}};
}

class PlaybackEndToEnd : public ::testing::Test {
protected:
    void Start(const QString &initType)
    {
        ASSERT_NO_FATAL_FAILURE(e2e::StartOnCatalogue(m_run, "playback-catalogue.json", Catalogue()));
        QJsonObject init{{"layout", 4},
                         {"playBackAlarmOverlyingEnable", 1},
                         {"response", QJsonObject{{"data", QJsonObject{{"appKey", "e2e-app-key"},
                                                                       {"quvexToken", "e2e-token"},
                                                                       {"userName", "e2e"}}}}}};
        if (!initType.isEmpty())
            init.insert("type", initType);
        m_run.Send(PageCommand("Init", init));
        m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 1}}));
        ASSERT_GT(WndCount(), 0);
    }
    void TearDown() override
    {
        if (m_run.VorlaRunning()) {
            EXPECT_EQ(m_run.Finish(), 0);
        }
    }
    int WndCount()
    {
        const int from = m_run.LineCount();
        m_run.Send(PageCommand("GetLayout"));
        const auto count = m_run.WaitForEvent("FireWndCount", CE2eHarness::kDefaultWaitMs, from);
        return count ? (*count)["event"]["arguments"]["wndNum"].toInt() : -1;
    }
    // The page's layout switch, once the layout's answer counts its windows
    // (the grid's own report of an earlier switch may come first).
    bool SetLayout(int kind, int windows)
    {
        const int from = m_run.LineCount();
        m_run.Send(PageCommand("OPen_SetLayout", QJsonObject{{"Layout", kind}}));
        m_run.Send(PageCommand("GetLayout"));
        return bool(m_run.WaitFor(
            [windows](const QJsonObject &l) {
                return CE2eHarness::EventName(l) == "FireWndCount" &&
                       l["event"]["arguments"]["wndNum"].toInt() == windows;
            },
            CE2eHarness::kDefaultWaitMs, from));
    }
    // Waits until the program's log holds the text (read at most every
    // 100 ms), reading the host's lines meanwhile.
    bool WaitLog(const QString &text, int timeoutMs = CE2eHarness::kDefaultWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_run.VorlaLog().contains(text))
                return true;
            ReadHostLines(100);
        }
        return false;
    }
    // Until the log holds the text `count` times.
    bool WaitLogCount(const QString &text, int count, int timeoutMs = CE2eHarness::kDefaultWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (LogCount(text) >= count)
                return true;
            ReadHostLines(100);
        }
        return false;
    }
    // Reads the host's lines for a while (a match that never comes).
    void ReadHostLines(int ms)
    {
        m_run.WaitFor([](const QJsonObject &) { return false; }, ms, m_run.LineCount());
    }
    static CE2eHarness::Match PageLine(const QString &kind, const QString &callBack)
    {
        return [kind, callBack](const QJsonObject &l) {
            return l["page"].toString() == kind && l["callBack"].toString() == callBack;
        };
    }
    int LogCount(const QString &text) { return m_run.VorlaLog().count(text); }
    // The page's events that a playback of the channel started, on the day
    // so many days ago, from a line on.
    int StartedOn(int channelNo, int daysAgo, int from, const char *serial = kSerial) const
    {
        const QDate day = QDate::currentDate().addDays(-daysAgo);
        int n = 0;
        for (const QJsonObject &event : m_run.Events("PlaybackCtrlCallback", from)) {
            const QJsonObject args = event["arguments"].toObject();
            const qint64 at = args["curTime"].toString().toLongLong();
            n += args["ctrlType"].toInt(-1) == kCtrlStarted && args["deviceSerial"].toString() == serial &&
                 args["channelNo"].toInt() == channelNo && QDateTime::fromSecsSinceEpoch(at).date() == day;
        }
        return n;
    }
    bool WaitStartedOn(int channelNo, int daysAgo, int count, int from, const char *serial = kSerial)
    {
        return bool(
            m_run.WaitFor([&](const QJsonObject &) { return StartedOn(channelNo, daysAgo, from, serial) >= count; },
                          CE2eHarness::kDefaultWaitMs, from));
    }
    // The window the page last heard selected.
    int SelectedWnd() const
    {
        const QList<QJsonObject> infos = m_run.Events("FireWndInfo");
        return infos.isEmpty() ? -1 : infos.last()["arguments"]["wndId"].toInt(-1);
    }
    // Playback-control type of a start.
    static constexpr int kCtrlStarted = 0;
    // Logged once for each playback started in a window.
    static constexpr const char *kPlaybackStartLog = "CPlayOper::StartPlayBack";
    QString PlayLines()
    {
        return m_run.VorlaLog()
            .split('\n')
            .filter(QRegularExpression("play time|end time|mode,|StartSearchRecord|SlotRecordSearchEnd|no record|pool"))
            .join('\n');
    }

    CE2eHarness m_run;
};

} // namespace

// 1. A past day's three segments: search, seek over them, their marks on the
// time line, and the end of the playback after the last one.
TEST_F(PlaybackEndToEnd, PastDayPlaysItsSegmentsAndEnds)
{
    Start(QString());
    m_run.Send(PageCommand("StartPlayback", PlaybackArgs(1)));
    // One seek from the first segment's start over all three.
    ASSERT_TRUE(WaitLog("async mode, " + At("10:00:00") + " to " + At("10:00:2"))) << PlayLines().toStdString();
    EXPECT_TRUE(m_run.PageLines("request", "LimitedTime").isEmpty()) << "no allowed times for this type";
    EXPECT_TRUE(m_run.WaitFor(PageLine("answer", "GetAlarmMsgOrders"))) << "the day's marks are asked for";
    ASSERT_TRUE(WaitLog("INS_PLAY_START")) << "the seek plays";
    // The end of the range: nothing is left to play.
    ASSERT_TRUE(WaitLog("end time: " + At("10:00:2"), 40000)) << PlayLines().toStdString();
    EXPECT_EQ(0, LogCount("play time: ")) << PlayLines().toStdString();
}

// The time line of a played day: its segments and the page's alarm marks
// (picture kept as an artifact).
TEST_F(PlaybackEndToEnd, TimeLineShowsTheDaysSegmentsAndAlarmMarks)
{
    for (int i = 0; i < 3; ++i)
        m_run.WriteSetting("Alarmtype", QString("chk%1").arg(i), QString::number(i + 1));
    Start(QString());
    m_run.Send(PageCommand("StartPlayback", PlaybackArgs(3)));
    ASSERT_TRUE(WaitLog("async mode, " + At("06:00:00"))) << PlayLines().toStdString();
    const auto marks = m_run.WaitFor(PageLine("answer", "GetAlarmMsgOrders"));
    ASSERT_TRUE(marks);
    EXPECT_FALSE((*marks)["response"]["data"].toArray().isEmpty()) << "the simulator's alarm marks";
    ASSERT_TRUE(WaitLog("INS_PLAY_START"));
    ReadHostLines(1500); // the first pictures and the tips' end
    const QString shot = ArtifactDir() + "/playback-timeline.png";
    m_run.Send("screenshot " + shot);
    ASSERT_EQ(m_run.Finish(), 0);
    EXPECT_FALSE(QImage(shot).isNull());
}

// 2. The "vashe" type asks the page for the day's allowed times and plays
// only them, one segment after the other.
TEST_F(PlaybackEndToEnd, AllowedTimesLimitThePlayback)
{
    m_run.WriteSetting("Record", "RecordType", "0"); // the cloud recording
    Start("vashe");
    m_run.Send(PageCommand("StartPlayback", PlaybackArgs(2)));
    ASSERT_TRUE(WaitLog("play time: " + At("10:00:06"))) << PlayLines().toStdString();
    const auto asked = m_run.WaitFor(PageLine("request", "LimitedTime"));
    ASSERT_TRUE(asked);
    EXPECT_EQ(1, m_run.PageLines("request", "LimitedTime").size());
    const qint64 dayMs = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_TRUE((*asked)["url"].toString().contains(QString("date=%1").arg(dayMs))) << Compact(*asked).toStdString();
    // The first allowed part ends; the second follows; then the end.
    ASSERT_TRUE(WaitLog("play time: " + At("10:00:21"), 40000)) << PlayLines().toStdString();
    ASSERT_TRUE(WaitLog("end time: " + At("10:00:24"), 40000)) << PlayLines().toStdString();
    EXPECT_EQ(2, LogCount("play time: ")) << PlayLines().toStdString();
}

TEST_F(PlaybackEndToEnd, EmptyAllowedTimesPlayTheWholeResult)
{
    m_run.WriteSetting("Record", "RecordType", "0");
    Start("vashe");
    m_run.Send("empty LimitedTime");
    m_run.Send(PageCommand("StartPlayback", PlaybackArgs(2)));
    ASSERT_TRUE(WaitLog("play time: " + At("10:00:01"))) << PlayLines().toStdString();
    EXPECT_TRUE(m_run.WaitFor(PageLine("answer", "LimitedTime")));
    EXPECT_EQ(1, m_run.PageLines("answer", "LimitedTime").size());
}

TEST_F(PlaybackEndToEnd, UnansweredAllowedTimesPlayAfterTheTimeOutAndALateAnswerChangesNothing)
{
    m_run.WriteSetting("Record", "RecordType", "0");
    m_run.WriteSetting("Record", "LimitedTimeoutMs", "1500");
    Start("vashe");
    m_run.Send("delay LimitedTime 5000");
    m_run.Send(PageCommand("StartPlayback", PlaybackArgs(2)));
    ASSERT_TRUE(WaitLog("play time: " + At("10:00:01"))) << PlayLines().toStdString();
    EXPECT_TRUE(m_run.PageLines("answer", "LimitedTime").isEmpty()) << "played before the answer";
    ASSERT_TRUE(m_run.WaitFor(PageLine("answer", "LimitedTime")));
    EXPECT_GT(WndCount(), 0); // the late answer has been handled by now
    EXPECT_EQ(1, LogCount("play time: ")) << PlayLines().toStdString();
}

// 4. A pool page in playback plays one channel per window; back from live
// view the remembered playbacks return into windows 0, 1.
TEST_F(PlaybackEndToEnd, PoolPlaybackAndTheRestoreAfterLiveView)
{
    Start(QString());
    const int searchesBefore = LogCount("StartSearchRecord:");
    m_run.Send(PageCommand("StartMultiPreview", QJsonObject{{"storeId", "POOL"}}));
    ASSERT_TRUE(m_run.WaitFor(PageLine("answer", "GetChannelsByPageResult")));
    ASSERT_TRUE(WaitLog("start pool playback"));
    const QList<QJsonObject> asked = m_run.PageLines("request", "GetChannelsByPageResult");
    ASSERT_FALSE(asked.isEmpty());
    ASSERT_TRUE(WaitLog("async mode, ")) << PlayLines().toStdString();
    EXPECT_GE(LogCount("StartSearchRecord:") - searchesBefore, 2) << "one search per channel";

    m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 0}}));
    EXPECT_GT(WndCount(), 0);
    const int restoresBefore = LogCount("pool StartPlayback");
    const int searchesLive = LogCount("StartSearchRecord:");
    m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 1}}));
    ASSERT_TRUE(WaitLogCount("pool StartPlayback", restoresBefore + 1));
    EXPECT_TRUE(WaitLogCount("StartSearchRecord:", searchesLive + 2)) << "both playbacks restored";
}

// 5. The host's own calls: a playback, the stop of all playbacks and the
// same playback again. It plays again each time.
TEST_F(PlaybackEndToEnd, TheSamePlaybackAfterAStopOfAllPlaysAgain)
{
    Start(QString());
    const QString playback = "playback " + Compact(PlaybackArgs(1));
    const int from = m_run.LineCount();
    m_run.Send(playback);
    ASSERT_TRUE(WaitStartedOn(1, 1, 1, from)) << PlayLines().toStdString();
    m_run.Send("stopplayback");
    m_run.Send(playback);
    ASSERT_TRUE(WaitStartedOn(1, 1, 2, from)) << PlayLines().toStdString();
    // Right after a start the same text is still a repeat.
    m_run.Send(playback);
    EXPECT_TRUE(WaitLog("the same playback param"));
}

// 6. The page asks for another day of a channel that plays in another window
// than the selected one: that day plays where the channel plays, not in a
// second window.
TEST_F(PlaybackEndToEnd, AnotherDayOfAPlayingChannelPlaysInItsWindow)
{
    Start(QString());
    const int from = m_run.LineCount();
    // Today's playback moves the selection on to the next window.
    m_run.Send(PageCommand("StartPlayback", PlaybackArgs(1, 0, kPoolSerial)));
    ASSERT_TRUE(WaitStartedOn(1, 0, 1, from, kPoolSerial)) << PlayLines().toStdString();
    ASSERT_EQ(1, SelectedWnd());
    m_run.Send(PageCommand("StartPlayback", PlaybackArgs(1, 1, kPoolSerial)));
    ASSERT_TRUE(WaitStartedOn(1, 1, 1, from, kPoolSerial)) << PlayLines().toStdString();
    EXPECT_EQ(0, SelectedWnd()) << "the day plays where the channel played";
}

// 6b. A smaller layout hides windows that go on playing. The page asks for
// another day of a channel a hidden window plays: it plays in a window in
// view, the hidden window closes (the page hears it), and the selection the
// layout left on a hidden window moves into view with it.
TEST_F(PlaybackEndToEnd, AnotherDayOfAChannelOfAHiddenWindowPlaysInView)
{
    Start(QString());
    ASSERT_TRUE(SetLayout(6, 9));
    int from = m_run.LineCount();
    // Today's playbacks move the selection on: windows 0 to 4.
    const std::pair<int, const char *> channels[] = {
        {1, kPoolSerial}, {2, kPoolSerial}, {1, kAllDaySerial}, {2, kAllDaySerial}, {3, kAllDaySerial}};
    for (const auto &channel : channels) {
        m_run.Send(PageCommand("StartPlayback", PlaybackArgs(channel.first, 0, channel.second)));
        ASSERT_TRUE(WaitStartedOn(channel.first, 0, 1, from, channel.second)) << PlayLines().toStdString();
    }
    ASSERT_EQ(5, SelectedWnd());
    ASSERT_TRUE(SetLayout(2, 4));

    from = m_run.LineCount();
    m_run.Send(PageCommand("StartPlayback", PlaybackArgs(3, 1, kAllDaySerial)));
    ASSERT_TRUE(WaitStartedOn(3, 1, 1, from, kAllDaySerial)) << PlayLines().toStdString();
    EXPECT_LT(SelectedWnd(), 4) << "it plays unseen";
    const QList<QJsonObject> closed = m_run.Events("FireWndCloseData", from);
    ASSERT_EQ(closed.size(), 1) << "the hidden window still plays it";
    EXPECT_EQ(closed[0]["arguments"]["wndId"].toInt(), 4);
    EXPECT_EQ(closed[0]["arguments"]["channelId"].toString(), QString("%1-3").arg(kAllDaySerial));
}

// 7. Playbacks the page stopped free their windows and stay stopped: a
// channel among them starts anew in the first window, and a change to live
// view and back brings back only that one.
TEST_F(PlaybackEndToEnd, PlaybacksStoppedByThePageStayStopped)
{
    Start(QString());
    int from = m_run.LineCount();
    m_run.Send("playback " + Compact(PlaybackArgs(1, 0, kPoolSerial)));
    m_run.Send("playback " + Compact(PlaybackArgs(2, 0, kPoolSerial)));
    ASSERT_TRUE(WaitStartedOn(1, 0, 1, from, kPoolSerial)) << PlayLines().toStdString();
    ASSERT_TRUE(WaitStartedOn(2, 0, 1, from, kPoolSerial)) << PlayLines().toStdString();
    ASSERT_EQ(2, SelectedWnd());
    m_run.Send("stopplayback");
    from = m_run.LineCount();
    m_run.Send("playback " + Compact(PlaybackArgs(2, 1, kPoolSerial)));
    ASSERT_TRUE(WaitStartedOn(2, 1, 1, from, kPoolSerial)) << PlayLines().toStdString();
    EXPECT_EQ(0, SelectedWnd()) << "the stopped windows are free again";

    m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 0}}));
    EXPECT_GT(WndCount(), 0);
    const int starts = LogCount(kPlaybackStartLog);
    from = m_run.LineCount();
    m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 1}}));
    ASSERT_TRUE(WaitStartedOn(2, 1, 1, from, kPoolSerial)) << PlayLines().toStdString();
    ASSERT_TRUE(WaitLogCount(kPlaybackStartLog, starts + 1));
    EXPECT_EQ(starts + 1, LogCount(kPlaybackStartLog)) << "a stopped playback came back";
    EXPECT_EQ(0, StartedOn(1, 0, from, kPoolSerial));
}
