// The window's playback: starting it, the day, the seek, the search results
// and segments, and the allowed replay times asked of the page, in process
// and offscreen on the real engine front end and grid. Events to the page
// are taken off as they are queued, tips through the tip layer's history;
// the monotonic clock is the test's.
#include "MainWindowTestBase.h"

#include "CAnimationProgressBar.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "HiddenWindowStarts.h"
#include "SeekLog.h"
#include "CMultiPlayWndManger.h"
#include "CPlayWidget.h"
#include "CplaybackToolBar.h"
#include "CPublicConfig.h"
#include "CSinglePlayWnd.h"
#include "PlaybackTimes.h"
#include "garrow/GarrowTestHooks.h"
#include "stInitParam.h"
#include "suite/testing/SpinUntil.h"
#include "win32/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A past day of the tests' own, so no case meets "now".
const char kDay[] = "2026-03-05";

// Builds a time on the tests' day from a "hh:mm:ss" text, read as local time by QDateTime.
// T("10:00:00") is ten o'clock on kDay, and T("10:00:00") + 86400 the same hour a day later. The
// text must match the format exactly.
time_t T(const char *time)
{
    return time_t(
        QDateTime::fromString(QString::fromLatin1(kDay) + " " + time, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch());
}

// The checks compare S(a) with S(b) rather than raw seconds, so a mismatch prints as readable
// times from playback::TimeText.
std::string S(time_t t)
{
    return playback::TimeText(t).toStdString();
}

// A record on the tests' day, of file source 1 unless asked otherwise.
stRecordFrame F(const char *start, const char *end, int source = 1)
{
    stRecordFrame f;
    f.iFileSource = source;
    f.tStartTime = T(start);
    f.tEndTime = T(end);
    return f;
}

// A record from raw seconds, for spans that reach past the tests' day. It is left with the
// iFileSource that stRecordFrame starts with.
stRecordFrame Span(time_t start, time_t end)
{
    stRecordFrame f;
    f.tStartTime = start;
    f.tEndTime = end;
    return f;
}

// The page's answer to a LimitedTime request: code 0 and one {startTime, endTime} object per span,
// in milliseconds. {"08:00:00", "12:00:00"} gives startTime T("08:00:00") * 1000. An empty list
// gives an empty data array, which the window treats as no restriction.
QJsonObject AllowedAnswer(const std::vector<std::pair<const char *, const char *>> &spans)
{
    QJsonArray data;
    // The milliseconds go through double, since a JSON number holds no time_t.
    for (const auto &span : spans)
        data.append(
            QJsonObject{{"startTime", double(T(span.first)) * 1000}, {"endTime", double(T(span.second)) * 1000}});
    return QJsonObject{{"code", 0}, {"data", data}};
}

} // namespace

// Playback mode on the base's window. The accessors below reach the window's members directly, so
// each test sets up exactly the state it needs.
class CMainWindowPlaybackTest : public CMainWindowTestBase {
protected:
    // The clock is held and the settings kept before the window opens, so the window's time-outs
    // run on m_now, which the time-out tests move forward. Mode 1 is playback, and Settle lets the
    // mode change finish before a test begins.
    void SetUp() override
    {
        KeepSettings();
        HoldClock();
        Init(stInitParam());
        OpenWindow();
        m_window->SetPlaybackStartGapsForTest(1, 1);
        m_window->webChangeMode(1);
        Settle();
    }

    QString Text(int index) { return Grid().Wnd(index)->VideoSurface()->ShowText(); }
    // isVisibleTo(surface) answers whether the button shows whenever its surface does, so the
    // check does not depend on the offscreen window being on screen. A missing button counts as
    // not shown.
    bool ReplayButtonShown(int index)
    {
        CPlayWidget *surface = Grid().Wnd(index)->VideoSurface();
        auto *button = surface->findChild<QPushButton *>(QStringLiteral("btn_replay"));
        return button && button->isVisibleTo(surface);
    }
    // Picks the queued FireTransFunction events whose request names this callBack, in the order
    // they were queued, and returns each request object. Clearing m_events first limits the result
    // to later requests.
    std::vector<QJsonObject> Requests(const QString &callBack)
    {
        std::vector<QJsonObject> found;
        for (const QString &e : m_events) {
            const QJsonObject args = Obj(e).value("arguments").toObject();
            if (Obj(e).value("eventName").toString() == "FireTransFunction" &&
                args.value("request").toObject().value("callBack").toString() == callBack)
                found.push_back(args.value("request").toObject());
        }
        return found;
    }
    // Hands the request back with its response, as the page returns them. Passing the same request
    // again is how the tests send a repeated or late answer.
    void Answer(const QJsonObject &request, const QJsonObject &response)
    {
        W().webTransResult(QJsonDocument(QJsonObject{{"request", request}, {"response", response}})
                               .toJson(QJsonDocument::Compact)
                               .toStdString());
    }
    // The serial "SER-" + channelId and channel 1 match the device detail that EngineResult sends,
    // so a result for "ch-A" names the camera set up here.
    void AddCamera(int index, const QString &channelId)
    {
        stCameraInfo camera;
        camera.strStoreName = "store";
        camera.strChannelName = "cam-" + channelId;
        camera.strChannelId = channelId;
        camera.strDeviceSerial = "SER-" + channelId;
        camera.iChannelNo = 1;
        Cameras()[index] = camera;
    }
    // The allowed-times type with window 0 on the test's day.
    void AllowedTimesType()
    {
        // With PlayStartTime at midnight, a search covers the whole day, as in the
        // SearchResultTexts case marked "the day's search".
        InitType() = "vashe";
        PlayStartTime() = T("00:00:00");
        AddCamera(0, "ch-A");
    }
    // The page's StartPlayback text of a channel: today's normal playback,
    // or an event playback from `from` on the tests' day.
    static std::string StartText(const QString &serial, const char *from = nullptr)
    {
        // Without `from`, no startTime is set, and the start is a normal playback. With it, the
        // start is an event playback (WndTypeCur 1, as StartPlaybackKeepsTheRequestedTimesOfItsDay
        // checks).
        QJsonObject data{{"deviceSerial", serial},
                         {"channelNo", 1},
                         {"channelId", "id-" + serial},
                         {"channelName", serial},
                         {"storeName", "store"}};
        if (from) {
            data.insert("startTime", QString(kDay) + " " + from);
            data.insert("endTime", QString(kDay) + " 23:00:00");
        }
        return QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson().toStdString();
    }
    // The windows the grid shows busy or playing.
    std::vector<int> BusyWnds()
    {
        // Every window whose grid state is not 0.
        std::vector<int> busy;
        for (const auto &entry : Grid().GetWndStateMap())
            if (entry.second != 0)
                busy.push_back(entry.first);
        return busy;
    }
    // The times the window asked to play. The late-result test checks records against these
    // (12:00–14:00), not against the whole day.
    void AskedTimes(int index, time_t start, time_t end) { W().m_mapWndPlayTimes[index] = {start, end}; }
    // The record-search worker's turn for the window, as the worker takes it.
    void WorkerTurn(int index) { W().RunAwaitingSearch(index); }
    // The page's "ChangeModel", which knows the compact live view (2).
    void ChangeModel(int mode)
    {
        // The mode goes as a JSON "model" field, the form that knows the compact live view.
        // Callers wrap this in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT inside a void
        // helper only leaves the helper.
        W().webChangeMode(QJsonDocument(QJsonObject{{"model", mode}}).toJson().toStdString());
        ASSERT_TRUE(suite::SpinUntil([this] { return !W().IsStartingLiveViews(); }));
        ASSERT_EQ(mode, W().PlayMode());
    }
    // A result as window 0's playback engine of channel `channelId` sends
    // it, through the engine front end.
    void EngineResult(int code, const QString &channelId, const RecordFrameVector &frames = {})
    {
        // A result of error 0 for window 0. strExtra2 and the serial carry the channel, so the
        // window can tell which channel the result belongs to. The result goes in through
        // PreviewManager::PlayMsgCB with the engine front end as its user pointer. processEvents
        // then runs whatever the front end queued to the window.
        stPlayResultParam result(code, 0, 0);
        result.iParam = 1;
        result.stDevDetail.strDevSerial = "SER-" + channelId;
        result.stDevDetail.iChannelNo = 1;
        result.stDevDetail.strExtra2 = channelId;
        result.vecRecordFrame = frames;
        PreviewManager::PlayMsgCB(result, &Engine());
        QCoreApplication::processEvents();
    }
    // Direct references to the window's state. Tests write these instead of driving the page, and
    // several tests reset them between cases.
    bool &SyncPlay() { return W().m_bSyncPlay; }
    int &WndTypeCur() { return W().m_iWndTypeCur; }
    CLimitedRequests &Pending() { return W().m_mapLimitedObj; }
    std::map<int, stCameraInfo> &Cameras() { return W().m_mapPlaybackCameraInfo; }
    QMutex &RecordMutex() { return W().m_mutexRecord; }
    QString &InitType() { return W().m_strInitType; }
    time_t &LimitedEnd() { return W().m_tLimitedEnd; }
    time_t &LimitedStart() { return W().m_tLimitedStart; }
    time_t &PlayBeginTime() { return W().m_tPlayBeginTime; }
    time_t &PlayEndTime() { return W().m_tPlayEndTime; }
    time_t &PlayStartTime() { return W().m_tPlayStartTime; }
    std::map<int, RecordFrameVector> &Records() { return W().m_mapRecordFrame; }
    std::map<int, time_t> &PlayedEnd() { return W().m_mapPlayEndTime; }
};

// ---- Times and days ----

TEST_F(CMainWindowPlaybackTest, DayChangeRespectsTheReplayRightAndTheClock)
{
    AddCamera(0, "ch-A");
    // The replay right spans 06:00–18:00, so a day change to 05:00 is refused with the "no play
    // right" tip, shown for 2000 ms.
    LimitedStart() = T("06:00:00");
    LimitedEnd() = T("18:00:00");
    W().ChangePlaybackDay(T("05:00:00"));
    ASSERT_EQ(1u, Tips().size());
    EXPECT_EQ(QStringLiteral("该时间无播放权限"), Tips().back());
    EXPECT_EQ(2000, garrow_test::TipHistory().back().milliseconds);

    // -1 on both ends means no limit. This time comes from the real clock, 60 s ahead, so the day
    // lies in the future and is refused with "time error" for 5000 ms.
    LimitedStart() = LimitedEnd() = -1;
    W().ChangePlaybackDay(time_t(QDateTime::currentSecsSinceEpoch()) + 60);
    ASSERT_EQ(2u, Tips().size());
    EXPECT_EQ("time error", Tips().back().toStdString());
    EXPECT_EQ(5000, garrow_test::TipHistory().back().milliseconds);
    // A refused day change leaves the begin time at the 0 it started with.
    EXPECT_EQ(0, PlayBeginTime()) << "nothing changed";

    // An accepted day plays the whole day (00:00:00–23:59:59), begins at the asked time, and shows
    // the searching text in either language.
    W().ChangePlaybackDay(T("10:00:00"));
    EXPECT_EQ(2u, Tips().size());
    EXPECT_EQ(S(T("00:00:00")), S(PlayStartTime()));
    EXPECT_EQ(S(T("23:59:59")), S(PlayEndTime()));
    EXPECT_EQ(T("10:00:00"), PlayBeginTime());
    EXPECT_TRUE(Text(0).contains("Searching") || Text(0).contains(QStringLiteral("录像搜索中")));
}

TEST_F(CMainWindowPlaybackTest, OutsideTheReplayRight)
{
    // The last segment ends at 09:00, which decides the rows "after the last segment's end".
    Records()[0] = {F("08:00:00", "09:00:00")};
    struct Case {
        const char *what;
        time_t limitStart, limitEnd;
        const char *t;
        bool outside;
    } cases[] = {
        {"no limits", -1, -1, "05:00:00", false},
        {"zero limits", 0, 0, "05:00:00", false},
        {"at the start", T("06:00:00"), T("18:00:00"), "06:00:00", true},
        {"at the end", T("06:00:00"), T("18:00:00"), "18:00:00", true},
        {"inside, before the last segment's end", T("06:00:00"), T("18:00:00"), "08:30:00", false},
        {"inside, after the last segment's end", T("06:00:00"), T("18:00:00"), "09:00:00", true},
        {"only an end", -1, T("18:00:00"), "08:30:00", false},
    };
    // Both -1 and 0 on the limits mean no limit, and so does a start of -1 with an end. The
    // limit's own start and end count as outside. 09:00 lies inside 06:00–18:00 yet counts as
    // outside, since no segment plays past 09:00.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LimitedStart() = c.limitStart;
        LimitedEnd() = c.limitEnd;
        EXPECT_EQ(c.outside, W().IsOutsideReplayRight(T(c.t)));
    }
}

TEST_F(CMainWindowPlaybackTest, SeekBranches)
{
    AddCamera(0, "ch-A");
    Records()[0] = {F("08:00:00", "09:00:00"), F("10:00:00", "11:00:00")};
    PlayBeginTime() = T("08:00:00");

    // Another day: a new playback from that time.
    const time_t nextDay = T("10:00:00") + 86400;
    // A time on another day starts a new playback from that time, with no end kept.
    EXPECT_TRUE(W().StartSeekPlay(nextDay, true, 0));
    EXPECT_EQ(nextDay, PlayStartTime());
    EXPECT_EQ(0, PlayEndTime()) << "a seek keeps no end";

    // The same day inside a segment: a seek to its end.
    EXPECT_TRUE(W().StartSeekPlay(T("08:30:00"), false, 0));
    // 08:30 lies in 08:00–09:00, so the window plays to that segment's end.
    EXPECT_EQ(S(T("09:00:00")), S(PlayedEnd()[0]));

    // Between segments: the next one plays, and the caller hears false.
    EXPECT_FALSE(W().StartSeekPlay(T("09:30:00"), false, 0));
    // 09:30 falls between segments, so 10:00–11:00 plays and ends at 11:00. The start kept is
    // still the asked 09:30, not 10:00.
    EXPECT_EQ(S(T("11:00:00")), S(PlayedEnd()[0]));
    EXPECT_EQ(S(T("09:30:00")), S(PlayStartTime()));

    // After the last: nothing.
    EXPECT_FALSE(W().StartSeekPlay(T("11:30:00"), false, 0));
    // 11:30 lies after every segment, so nothing changes and the end stays 11:00.
    EXPECT_EQ(S(T("11:00:00")), S(PlayedEnd()[0]));
}

// ---- Search results and segments ----

TEST_F(CMainWindowPlaybackTest, SearchResultTexts)
{
    AddCamera(0, "ch-A");
    // A start after the end gives the time-setting error and keeps no records. The two spaces in
    // the text are the store, the camera name, an empty info, then the message.
    PlayStartTime() = T("10:00:00");
    PlayEndTime() = T("09:00:00");
    W().SlotRecordSearchEnd_open(0, {F("08:00:00", "12:00:00")});
    EXPECT_EQ(QStringLiteral("store cam-ch-A  时间设置错误!"), Text(0));
    EXPECT_EQ(0u, Records().count(0)) << "no seek";

    // A result whose only frame has no times counts as no file, and its strInfo appears before the
    // message.
    PlayStartTime() = PlayEndTime() = 0;
    stRecordFrame none;
    none.strInfo = QStringLiteral("未找到");
    W().SlotRecordSearchEnd_open(0, {none});
    EXPECT_EQ(QStringLiteral("store cam-ch-A 未找到 无录像文件!"), Text(0));

    // Neither record overlaps the 14:00–15:00 right, so none is kept.
    LimitedStart() = T("14:00:00");
    LimitedEnd() = T("15:00:00");
    W().SlotRecordSearchEnd_open(0, {F("08:00:00", "09:00:00"), F("16:00:00", "17:00:00")});
    EXPECT_EQ(QStringLiteral("store cam-ch-A  该时间内无录像文件或者无播放权限!"), Text(0));
    EXPECT_EQ(0u, Records().count(0));

    // The records are cut to the 08:00–12:00 right: the second ends at 12:00 instead of 13:00.
    // Playback begins at 08:00, the right's start, rather than the first record's 07:00.
    LimitedStart() = T("08:00:00");
    LimitedEnd() = T("12:00:00");
    PlayStartTime() = T("00:00:00"); // the day's search
    W().SlotRecordSearchEnd_open(0, {F("07:00:00", "09:00:00"), F("11:00:00", "13:00:00")});
    ASSERT_EQ(2u, Records()[0].size());
    EXPECT_EQ(S(T("12:00:00")), S(Records()[0][1].tEndTime));
    EXPECT_EQ(S(T("12:00:00")), S(PlayedEnd()[0]));
    EXPECT_EQ(S(T("08:00:00")), S(PlayBeginTime()));
}

TEST_F(CMainWindowPlaybackTest, PlaybackEndsAfterTheLastSegment)
{
    AddCamera(0, "ch-A");
    Records()[0] = {F("09:00:00", "09:30:00")};
    PlayedEnd()[0] = T("09:30:00");
    // With 1 as the second argument, as after a user's seek, the last segment's end only shows a
    // failure tip of kind 2. The window's own text stays.
    W().PlayNextSegment(0, 1);
    ASSERT_EQ(1u, Tips().size()) << "after a user's seek: the tip, the window keeps its texts";
    EXPECT_EQ(QStringLiteral("该时间未找到可以播放的录像，请重新搜索录像"), Tips().back());
    EXPECT_EQ(2, garrow_test::TipHistory().back().kind) << "a failure's look";
    EXPECT_NE(QStringLiteral("回放已结束!"), Text(0));

    // With 0, the window shows that playback ended, with the error panel's replay button.
    W().PlayNextSegment(0, 0);
    EXPECT_EQ(QStringLiteral("回放已结束!"), Text(0));
    EXPECT_TRUE(ReplayButtonShown(0)) << "the error tip with code -1 offers a replay";

    // Synchronised playback shows the tip without a code.
    Grid().ShowWndErrorTip(0, false, 0, false);
    // Clearing the panel first makes the check see this call's panel. In synchronised playback it
    // comes without a code, so it has no button.
    SyncPlay() = true;
    W().PlayNextSegment(0, 0);
    EXPECT_FALSE(ReplayButtonShown(0));
    SyncPlay() = false;

    // Empty records give the "no file" text, not the ended text.
    Records()[0] = {};
    W().PlayNextSegment(0, 0);
    EXPECT_EQ(QStringLiteral("store cam-ch-A  无录像文件!"), Text(0));
}

TEST_F(CMainWindowPlaybackTest, SegmentEndIsDecidedByTheReportingWindow)
{
    // The selected window is paused; window 1 plays on its own.
    OperStatus().iPlayState = 3;
    AddCamera(1, "ch-B");
    Records()[1] = {F("09:00:00", "09:30:00"), F("10:00:00", "10:30:00")};
    PlayedEnd()[1] = T("09:30:00");
    // The end is reported by window 1. Window 1 moves from its 09:00–09:30 segment to 10:00–10:30,
    // although the selected window's state is 3.
    stPlayResultParam result(PLAYRESULT_PLAYBACK_END, 1, 0);
    W().SlotProcessPlayMsg(result, 1, PLAYRESULT_PLAYBACK_END, 0, QString(), QString());
    EXPECT_EQ(S(T("10:30:00")), S(PlayedEnd()[1])) << "window 1 moved on to its next segment";
}

// A search's records, or a segment's end, belong to the playback that asked
// for them: they seek the window only while it plays back that channel, in
// playback, and only with records that touch the day asked. In live view, the
// compact one too, in a window whose playback was closed or that plays
// another channel by now, they are dropped.
TEST_F(CMainWindowPlaybackTest, ALateResultSeeksOnlyThePlaybackThatAskedForIt)
{
    // Inside the asked 12:00–14:00.
    const RecordFrameVector asked{F("12:10:00", "12:20:00")};
    // One record from an hour before the day to an hour after it. It touches the day asked, so it
    // still seeks.
    const RecordFrameVector wholeDay{Span(T("00:00:00") - 3600, T("23:59:59") + 3600)};
    // The same clock times a day earlier. They do not touch the day asked, so they must not seek.
    const RecordFrameVector dayBefore{Span(T("12:10:00") - 86400, T("12:20:00") - 86400)};
    struct Row {
        const char *what;
        int mode;            // when the result comes
        const char *playing; // the channel window 0 plays back then
        int code;
        RecordFrameVector frames;
        bool seeks;
    };
    const Row rows[] = {
        {"its own playback", 1, "ch-A", PLAYRESULT_SEARCH_FINISHED, asked, true},
        {"a record over the whole day asked", 1, "ch-A", PLAYRESULT_SEARCH_FINISHED, wholeDay, true},
        {"records of another day", 1, "ch-A", PLAYRESULT_SEARCH_FINISHED, dayBefore, false},
        {"another channel plays there now", 1, "ch-B", PLAYRESULT_SEARCH_FINISHED, asked, false},
        {"the playback was closed", 1, nullptr, PLAYRESULT_SEARCH_FINISHED, asked, false},
        {"a segment's end of its own playback", 1, "ch-A", PLAYRESULT_PLAYBACK_END, {}, true},
        {"a segment's end of another channel", 1, "ch-B", PLAYRESULT_PLAYBACK_END, {}, false},
        {"the compact live view", 2, "ch-A", PLAYRESULT_SEARCH_FINISHED, asked, false},
        {"a segment's end in the compact live view", 2, "ch-A", PLAYRESULT_PLAYBACK_END, {}, false},
        {"live view", 0, "ch-A", PLAYRESULT_SEARCH_FINISHED, asked, false},
    };
    // The seeks the engine made in window 0. A row seeks when the count grew across its result.
    SeekLog seeks;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The mode changes only when a row needs another, since each change waits for the live
        // views to start.
        if (W().PlayMode() != row.mode) {
            ASSERT_NO_FATAL_FAILURE(ChangeModel(row.mode));
        }
        // Each row starts with no camera and no engine operator in window 0. A null `playing`
        // leaves it that way, standing for a closed playback.
        Cameras().clear();
        Engine().DeleteOper(0);
        if (row.playing) {
            AddCamera(0, row.playing);
            // Window 0's engine plays the channel, as the window shows it.
            stCameraInfo camera = Cameras()[0];
            // The engine plays the channel as the mode does: a playback in mode 1, a preview
            // otherwise.
            if (row.mode == 1)
                Engine().StartPlayBack(0, camera, false, 0);
            else
                Engine().StartPreView(0, camera, false);
        }
        // The records set up here, with the end at 12:30, let a segment's end move on to
        // 13:00–13:30, which counts as a seek.
        AskedTimes(0, T("12:00:00"), T("14:00:00"));
        Records()[0] = {F("12:00:00", "12:30:00"), F("13:00:00", "13:30:00")};
        PlayedEnd()[0] = T("12:30:00");
        Grid().SetWndRecordType(0, 1);
        const int before = seeks.SeeksOf(Engine(), 0);
        // The result always names ch-A. Rows differ only in what window 0 plays, and in which
        // mode.
        EngineResult(row.code, "ch-A", row.frames);
        EXPECT_EQ(row.seeks, seeks.SeeksOf(Engine(), 0) > before);
    }
}

// ---- Allowed times ----

TEST_F(CMainWindowPlaybackTest, AnAnswerCutsTheRecordsAndPlaysFromTheFirstAllowedStart)
{
    AllowedTimesType();
    // With the allowed-times type, the search's records are held while a LimitedTime request for
    // the channel goes to the page.
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00"), F("11:00:00", "13:00:00")});
    const std::vector<QJsonObject> sent = Requests("LimitedTime");
    ASSERT_EQ(1u, sent.size());
    EXPECT_TRUE(sent[0].value("url").toString().contains("channelId=ch-A"));
    EXPECT_EQ(0u, PlayedEnd().count(0)) << "nothing plays before the answer";

    // The 08:00–12:00 answer cuts 07:00–09:00 to 08:00–09:00 and 11:00–13:00 to 11:00–12:00.
    // Playback starts at 08:00, plays the first part to 09:00, and no request stays pending.
    Answer(sent[0], AllowedAnswer({{"08:00:00", "12:00:00"}}));
    ASSERT_EQ(2u, Records()[0].size());
    EXPECT_EQ(S(T("08:00:00")), S(Records()[0][0].tStartTime));
    EXPECT_EQ(S(T("12:00:00")), S(Records()[0][1].tEndTime));
    EXPECT_EQ(S(T("08:00:00")), S(PlayStartTime()));
    EXPECT_EQ(S(T("09:00:00")), S(PlayedEnd()[0])) << "the first allowed part plays";
    EXPECT_EQ(0, W().LimitedRequests().PendingCount());

    // A second answer to the same URL finds nothing pending.
    Records()[0] = {F("07:00:00", "09:00:00")};
    // The records keep their 07:00 start, since no request waits for this answer.
    Answer(sent[0], AllowedAnswer({{"08:30:00", "08:40:00"}}));
    EXPECT_EQ(S(T("07:00:00")), S(Records()[0][0].tStartTime));
}

TEST_F(CMainWindowPlaybackTest, AllowedSegmentsMissingEveryRecordFailClosed)
{
    AllowedTimesType();
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    // The allowed 14:00–15:00 misses the only record (07:00–09:00), so the window shows no file
    // and nothing plays.
    Answer(Requests("LimitedTime").at(0), AllowedAnswer({{"14:00:00", "15:00:00"}}));
    EXPECT_EQ(QStringLiteral("store cam-ch-A  无录像文件!"), Text(0));
    EXPECT_EQ(0u, PlayedEnd().count(0));
}

TEST_F(CMainWindowPlaybackTest, EmptyAnswerOrNoAnswerPlaysUnrestricted)
{
    AllowedTimesType();
    const RecordFrameVector found{F("07:00:00", "09:00:00"), F("11:00:00", "13:00:00")};
    W().SearchRecordDetailWithThread(0, found);
    // An empty data array restricts nothing. Both records stay, and the first plays to 09:00.
    Answer(Requests("LimitedTime").at(0), AllowedAnswer({}));
    EXPECT_EQ(2u, Records()[0].size());
    EXPECT_EQ(S(T("09:00:00")), S(PlayedEnd()[0])) << "from the first record";
    EXPECT_EQ(0, W().LimitedRequests().PendingCount());

    // No answer: the time-out plays the result as it is.
    m_events.clear();
    // The erase lets the check see whether the time-out plays anything. Clearing the events before
    // it lets Requests find only the new request.
    PlayedEnd().erase(0);
    W().SearchRecordDetailWithThread(0, found);
    const QJsonObject request = Requests("LimitedTime").at(0);
    // One millisecond short of the default time-out, the request still waits. At exactly the
    // time-out it expires, and the records play uncut.
    m_now += CLimitedRequests::kDefaultTimeoutMs - 1;
    W().CheckLimitedTimeouts();
    EXPECT_EQ(0u, PlayedEnd().count(0)) << "still waiting";
    m_now += 1;
    W().CheckLimitedTimeouts();
    EXPECT_EQ(S(T("09:00:00")), S(PlayedEnd()[0]));
    EXPECT_EQ(2u, Records()[0].size());

    // The late answer changes nothing.
    Answer(request, AllowedAnswer({{"12:00:00", "12:30:00"}}));
    // The time-out already removed the request, so the late answer finds nothing to cut.
    EXPECT_EQ(2u, Records()[0].size());
    EXPECT_EQ(S(T("09:00:00")), S(PlayedEnd()[0]));
}

TEST_F(CMainWindowPlaybackTest, TimeOutComesFromTheSettings)
{
    // The Record/LimitedTimeoutMs setting replaces the default time-out, and 500 ms elapsed is
    // enough to expire it.
    CPublicConfig::GetInstance()->WriteValue("Record", "LimitedTimeoutMs", "500");
    AllowedTimesType();
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    m_now += 500;
    W().CheckLimitedTimeouts();
    EXPECT_EQ(S(T("09:00:00")), S(PlayedEnd()[0]));
}

TEST_F(CMainWindowPlaybackTest, PlaybackAndDownloadUnderOneUrlShareOneAnswer)
{
    AllowedTimesType();
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    // A download request of the same window and day joins the playback's request rather than
    // sending its own.
    CLimitedObj *download = W().RequestLimitedTime(CLimitedObj::kPurposeDownload, 0, T("00:00:00"));
    ASSERT_NE(nullptr, download);
    // It starts at 00:00:00, unlike the answer's 08:00:00, so the start check shows the signal
    // replaced it.
    RecordFrameVector downloadAllowed{F("00:00:00", "00:00:01")};
    QObject::connect(download, &CLimitedObj::SigWebRqFinished,
                     [&downloadAllowed](RecordFrameVector allowed) { downloadAllowed = allowed; });
    ASSERT_EQ(1u, Requests("LimitedTime").size()) << "one question for both";
    Answer(Requests("LimitedTime").at(0), AllowedAnswer({{"08:00:00", "12:00:00"}}));
    // The download gets the allowed span itself, while the playback gets its record cut to
    // 08:00–09:00.
    ASSERT_EQ(1u, downloadAllowed.size());
    EXPECT_EQ(S(T("08:00:00")), S(downloadAllowed[0].tStartTime));
    EXPECT_EQ(S(T("09:00:00")), S(PlayedEnd()[0]));
}

TEST_F(CMainWindowPlaybackTest, TwoWindowsKeepSeparateRequests)
{
    AllowedTimesType();
    AddCamera(1, "ch-B");
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    W().SearchRecordDetailWithThread(1, {F("07:00:00", "09:00:00")});
    const std::vector<QJsonObject> sent = Requests("LimitedTime");
    ASSERT_EQ(2u, sent.size());
    // Answering window 1's request plays only window 1, and window 0's request stays pending.
    Answer(sent[1], AllowedAnswer({{"08:00:00", "12:00:00"}}));
    EXPECT_EQ(0u, PlayedEnd().count(0));
    EXPECT_EQ(S(T("09:00:00")), S(PlayedEnd()[1]));
    EXPECT_EQ(1, W().LimitedRequests().PendingCount());
}

TEST_F(CMainWindowPlaybackTest, SynchronisedPlaybackStartsAtTheSharedTimeOrTips)
{
    AllowedTimesType();
    SyncPlay() = true;
    // 08:30 lies in the 07:00–09:00 record, so synchronised playback starts there with no tip.
    PlayBeginTime() = T("08:30:00");
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    Answer(Requests("LimitedTime").at(0), AllowedAnswer({}));
    EXPECT_EQ(S(T("08:30:00")), S(PlayStartTime()));
    EXPECT_TRUE(Tips().empty());

    m_events.clear();
    // 10:30 lies after the record, so a failure tip of kind 2 shows and the window falls back to
    // its own 07:00 start.
    PlayBeginTime() = T("10:30:00");
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    Answer(Requests("LimitedTime").at(0), AllowedAnswer({}));
    ASSERT_EQ(1u, Tips().size());
    EXPECT_EQ(QStringLiteral("当前选中的窗口和时间无法进行同步！"), Tips().back());
    EXPECT_EQ(2, garrow_test::TipHistory().back().kind) << "a failure's look";
    EXPECT_EQ(S(T("07:00:00")), S(PlayStartTime())) << "the window's own start";
}

TEST_F(CMainWindowPlaybackTest, ASlotReadingTheMapsWhileAnAnswerIsHandledDoesNotDeadlock)
{
    AllowedTimesType();
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    CLimitedObj *request = Pending().Find(0, CLimitedObj::kPurposePlayback);
    ASSERT_NE(nullptr, request);
    int pendingSeen = -1;
    size_t recordsSeen = 0;
    // The slot locks the record mutex while the answer is being handled. It sees the request
    // already out of pending and the record stored. QMutex is not recursive, so if the emitting
    // thread still held that mutex, this lock in the same thread would block.
    QObject::connect(request, &CLimitedObj::SigWebRqFinished, [this, &pendingSeen, &recordsSeen](RecordFrameVector) {
        QMutexLocker lock(&RecordMutex());
        pendingSeen = W().LimitedRequests().PendingCount();
        recordsSeen = Records()[0].size();
    });
    Answer(Requests("LimitedTime").at(0), AllowedAnswer({}));
    EXPECT_EQ(0, pendingSeen);
    EXPECT_EQ(1u, recordsSeen);
}

TEST_F(CMainWindowPlaybackTest, RequestObjectsGoWithTheirWindow)
{
    AllowedTimesType();
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    // QPointer turns null once the request object is deleted. That is how both checks see a
    // request going with its window.
    QPointer<CLimitedObj> request = Pending().Find(0, CLimitedObj::kPurposePlayback);
    ASSERT_FALSE(request.isNull());
    // A window's closing drops its request.
    W().ForgetWndCamera(0, 1);
    // Forgetting window 0's camera deletes its pending request.
    EXPECT_TRUE(request.isNull());

    // A fresh request for the window is deleted with the window itself.
    AddCamera(0, "ch-A");
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    request = Pending().Find(0, CLimitedObj::kPurposePlayback);
    ASSERT_FALSE(request.isNull());
    m_window.reset();
    EXPECT_TRUE(request.isNull());
}

// ---- Starts ----

TEST_F(CMainWindowPlaybackTest, StartPlaybackKeepsTheRequestedTimesOfItsDay)
{
    // An event playback of 10:00–11:00. The camera keeps the whole day, and only the play times
    // keep the asked ones.
    const QJsonObject data{{"deviceSerial", "S1"},
                           {"channelNo", 1},
                           {"channelId", "id-S1"},
                           {"channelName", "cam"},
                           {"storeName", "store"},
                           {"startTime", QString(kDay) + " 10:00:00"},
                           {"endTime", QString(kDay) + " 11:00:00"}};
    W().startPlayback(QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson().toStdString());
    ASSERT_EQ(1u, Cameras().count(0));
    const stCameraInfo &camera = Cameras()[0];
    EXPECT_EQ(QString(kDay) + " 00:00:00", camera.strStartTime);
    EXPECT_EQ(QString(kDay) + " 23:59:59", camera.strEndTime);
    EXPECT_EQ(S(T("10:00:00")), S(PlayStartTime()));
    EXPECT_EQ(S(T("11:00:00")), S(PlayEndTime()));
    EXPECT_EQ(1, WndTypeCur()) << "a start time makes an event playback";
}

// The page asks for another day of a channel that plays: one channel never
// plays twice, so the day plays in the window where it plays (the selection
// had moved on), as the single window plays it in itself.
TEST_F(CMainWindowPlaybackTest, AnotherDayOfAPlayingChannelPlaysInItsWindow)
{
    // In the 4-window layout the first start moves the selection on to window 1; with one window
    // it stays at 0. In both, the second start of channel A plays in window 0, selects it, and
    // does not open a second window for A. ForgetWndCamera with -1 clears the playback before the
    // next layout.
    for (const int windows : {4, 1}) {
        SCOPED_TRACE(windows);
        Layout(windows);
        W().startPlayback(StartText("A"));
        ASSERT_EQ(1u, Cameras().count(0));
        ASSERT_EQ(windows > 1 ? 1 : 0, Grid().GetSelWndIndex());
        W().startPlayback(StartText("A", "10:00:00"));
        ASSERT_EQ(1u, Cameras().size()) << "the channel plays in one window";
        EXPECT_EQ(S(T("00:00:00")), Cameras()[0].strStartTime.toStdString());
        EXPECT_EQ(S(T("10:00:00")), S(PlayStartTime()));
        EXPECT_EQ(0, Grid().GetSelWndIndex());
        EXPECT_EQ(0, Engine().FindWndByDevice("A", 1, ""));
        W().ForgetWndCamera(-1, 1);
    }
}

// The shared rule of hidden windows (HiddenWindowStarts.h), started as the
// page starts playbacks of today (the last start another day of its channel).
TEST_F(CMainWindowPlaybackTest, AStartNeverPlaysUnseenNorTwice)
{
    // For each shared case: the layout before, the page's starts in order, an optional closed
    // window, and a layout switch that keeps the selection at the first unused window. Then comes
    // the event playback of c.start. The checks cover which serials play where, which windows the
    // page heard closing, where c.start plays, and the selection. The stop and Settle reset the
    // grid for the next case.
    for (const hidden_window::Case &c : hidden_window::Cases()) {
        SCOPED_TRACE(c.what);
        Layout(c.before);
        for (int i = 0; i < c.starts; ++i)
            W().startPlayback(StartText(hidden_window::kSerials[i]));
        if (c.closed >= 0)
            emit Grid().SigClosePlay(c.closed);
        // As the page's or a bar's layout switch: the selection stays.
        Grid().SetLayout(KindWith(c.after), c.starts);
        Grid().SelectWnd(c.starts, false);
        m_events.clear();
        W().startPlayback(StartText(c.start, "10:00:00"));
        std::map<int, std::string> playing;
        for (const auto &entry : Cameras())
            if (!entry.second.strDeviceSerial.isEmpty())
                playing[entry.first] = entry.second.strDeviceSerial.toStdString();
        EXPECT_EQ(c.playing, playing);
        std::vector<int> closeEvents;
        for (const QJsonObject &closed : Events("FireWndCloseData"))
            closeEvents.push_back(closed.value("wndId").toInt());
        EXPECT_EQ(c.closeEvents, closeEvents);
        EXPECT_EQ(c.startedIn, Engine().FindWndByDevice(c.start, 1, ""));
        EXPECT_EQ(c.startedIn, Grid().GetSelWndIndex()) << "an event playback selects its window";
        EXPECT_EQ(S(T("10:00:00")), S(PlayStartTime()));
        W().webStopAllPlayback();
        Settle();
    }
}

// The page stops every playback: they are forgotten and their windows free.
// The last start is no longer a repeat, a channel among them starts anew
// from the first window, and no change of mode brings the others back, also
// when the stop came while live view showed.
TEST_F(CMainWindowPlaybackTest, PlaybacksThePageStoppedAreForgotten)
{
    // After A and B in windows 0 and 1, the selection stands at 2. The stop clears the cameras,
    // the playback parameters, every busy window and the engine's device lookup, and returns the
    // selection to 0.
    Layout(4);
    W().webStartPlayback(StartText("A"));
    W().webStartPlayback(StartText("B"));
    ASSERT_EQ(2u, Cameras().size());
    ASSERT_EQ(2, Grid().GetSelWndIndex());
    W().webStopAllPlayback();
    EXPECT_TRUE(Cameras().empty());
    EXPECT_TRUE(PlaybackParam().empty());
    EXPECT_EQ(std::vector<int>{}, BusyWnds());
    EXPECT_EQ(0, Grid().GetSelWndIndex());
    EXPECT_EQ(-1, Engine().FindWndByDevice("B", 1, ""));

    // B starts anew in window 0 for the whole day, not as a repeat of its earlier start.
    W().webStartPlayback(StartText("B", "10:00:00"));
    ASSERT_EQ(1u, Cameras().size());
    EXPECT_EQ("B", Cameras()[0].strDeviceSerial.toStdString());
    EXPECT_EQ(S(T("00:00:00")), Cameras()[0].strStartTime.toStdString());

    // A trip to live view and back restores only B, the one playback started after the stop.
    W().webChangeMode(0);
    W().webChangeMode(1);
    ASSERT_TRUE(suite::SpinUntil([this] { return !W().IsStartingLiveViews(); }));
    ASSERT_EQ(1u, Cameras().size());
    EXPECT_EQ("B", Cameras()[0].strDeviceSerial.toStdString());

    // A stop made while live view shows also leaves nothing for playback to restore.
    W().webChangeMode(0);
    W().webStopAllPlayback();
    W().webChangeMode(1);
    ASSERT_TRUE(suite::SpinUntil([this] { return !W().IsStartingLiveViews(); }));
    EXPECT_TRUE(Cameras().empty());
}

// An allowed-times answer that comes after the stop of all plays nothing.
TEST_F(CMainWindowPlaybackTest, AStopOfAllPlaybacksDropsTheirPendingAllowedTimes)
{
    // Stopping all playbacks deletes the pending allowed-times request, so no later answer can
    // play it.
    AllowedTimesType();
    W().SearchRecordDetailWithThread(0, {F("07:00:00", "09:00:00")});
    QPointer<CLimitedObj> request = Pending().Find(0, CLimitedObj::kPurposePlayback);
    ASSERT_FALSE(request.isNull());
    W().webStopAllPlayback();
    EXPECT_TRUE(request.isNull());
    EXPECT_EQ(0, W().LimitedRequests().PendingCount());
}

// With the allowed-times type a playback's records first wait for the
// worker's turn, then for the page's answer. What waits goes with the
// playback when the window plays another channel or live view comes: it
// asks nothing and seeks nothing there.
TEST_F(CMainWindowPlaybackTest, WhatAnEarlierPlaybackHasComingGoesWithIt)
{
    // Each row plays ch-A in one window, leaves something waiting for it, then replaces ch-A by B
    // or by the compact live view. After the waiting thing arrives, nothing must seek, ask or stay
    // pending.
    struct Row {
        const char *what;
        bool answerAwaited; // else the records wait for the worker's turn
        int mode;           // after the change: 1 another channel in window 0
    };
    const Row rows[] = {
        {"records waiting, another channel", false, 1},
        {"records waiting, the compact live view", false, 2},
        {"an answer awaited, another channel", true, 1},
        {"an answer awaited, the compact live view", true, 2},
    };
    const RecordFrameVector found{F("07:00:00", "09:00:00")};
    SeekLog seeks;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (W().PlayMode() != 1) {
            ASSERT_NO_FATAL_FAILURE(ChangeModel(1));
        }
        Layout(1);
        Cameras().clear();
        Settle();
        AllowedTimesType();
        stCameraInfo camera = Cameras()[0];
        // The engine plays ch-A, so what waits belongs to that playback.
        Engine().StartPlayBack(0, camera, false, 0);
        // SearchRecordDetailWithThread sends the question at once. SlotRecordSearchEnd only leaves
        // the records for the worker's turn, so no request is sent yet.
        if (row.answerAwaited)
            W().SearchRecordDetailWithThread(0, found);
        else
            W().SlotRecordSearchEnd(0, found);
        const std::vector<QJsonObject> asked = Requests("LimitedTime");
        ASSERT_EQ(row.answerAwaited ? 1u : 0u, asked.size());

        if (row.mode == 1) {
            W().startPlayback(StartText("B"));
            ASSERT_EQ("B", Cameras()[0].strDeviceSerial.toStdString());
        } else {
            ASSERT_NO_FATAL_FAILURE(ChangeModel(row.mode));
            stCameraInfo live = camera;
            live.strDeviceSerial = "LIVE";
            LiveCameras()[0] = live;
            Engine().StartPreView(0, live, false);
        }
        // Clearing the events makes the request check below see only what the late delivery sends.
        m_events.clear();
        const int before = seeks.SeeksOf(Engine(), 0);
        if (row.answerAwaited)
            Answer(asked.at(0), AllowedAnswer({{"08:00:00", "12:00:00"}}));
        else
            WorkerTurn(0);
        EXPECT_EQ(before, seeks.SeeksOf(Engine(), 0)) << "seeks with the earlier playback's records";
        EXPECT_TRUE(Requests("LimitedTime").empty()) << "asks for the earlier playback's records";
        EXPECT_EQ(0, W().LimitedRequests().PendingCount());
        // The live camera is dropped, so the next row starts from playback alone.
        LiveCameras().clear();
    }
}

TEST_F(CMainWindowPlaybackTest, PoolPlaybackAndTheRestoreFillWindowsInOrder)
{
    // A pool playback asks the page for the store's channels. One page with A and B fills windows
    // 0 and 1 in that order.
    W().webStartPoolPlay(R"({"storeId":"st1"})");
    const std::vector<QJsonObject> sent = Requests("GetChannelsByPageResult");
    ASSERT_EQ(1u, sent.size());
    QJsonArray rows;
    for (const char *serial : {"A", "B"})
        rows.append(QJsonObject{{"deviceSerial", serial},
                                {"channelNo", 1},
                                {"channelId", QString("id-") + serial},
                                {"storeId", "st1"},
                                {"channelName", serial}});
    Answer(sent[0], QJsonObject{{"code", 0}, {"data", QJsonObject{{"pageNo", 1}, {"totalPage", 1}, {"rows", rows}}}});
    ASSERT_TRUE(suite::SpinUntil([this] { return !W().IsStartingLiveViews(); }));
    ASSERT_EQ(2u, Cameras().size());
    EXPECT_EQ("A", Cameras()[0].strDeviceSerial.toStdString());
    // The answer frees the paging buttons early, as in live view.
    ASSERT_NE(W().PlaybackToolBar(), nullptr);
    // The answer has already started the timer that frees the paging buttons.
    EXPECT_TRUE(W().PlaybackToolBar()->PageUnlockTimer()->isActive());
    EXPECT_EQ("B", Cameras()[1].strDeviceSerial.toStdString());

    // Back from live view: the playbacks come back compacted.
    Cameras().erase(0);
    // With window 0 emptied, the restore moves B up into window 0 instead of leaving a gap.
    W().StartPlayback();
    ASSERT_TRUE(suite::SpinUntil([this] { return !W().IsStartingLiveViews(); }));
    ASSERT_EQ(1u, Cameras().size());
    EXPECT_EQ("B", Cameras()[0].strDeviceSerial.toStdString());
}
