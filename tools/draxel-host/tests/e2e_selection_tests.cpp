// Which window a start of the page fills, and what a stop of them all leaves
// behind, end to end: the host embedding the program, the page's commands,
// and the events the page receives.
#include "AllDayCatalogue.h"
#include "E2eCatalogue.h"
#include "E2eWindow.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrlQuery>

#include <map>

namespace {

using e2e::PageCommand;

const char kNvr[] = "HLVN00000001";
const int kFourWindows = 2;
const int kSixteenWindows = 12;
// Playback-control type of a start.
const int kCtrlStarted = 0;
// Logged on the GUI thread for each playback a window starts.
const char kPlaybackStartLog[] = "CPlayOper::StartPlayBack";

QString ChannelId(const QString &serial, int channelNo)
{
    return QStringLiteral("%1-%2").arg(serial).arg(channelNo);
}

QJsonObject Camera(const QString &serial, int channelNo)
{
    return QJsonObject{{"storeName", "旗舰店"},
                       {"storeId", "S001"},
                       {"deviceSerial", serial},
                       {"channelNo", channelNo},
                       {"channelName", QStringLiteral("通道%1").arg(channelNo)},
                       {"channelId", ChannelId(serial, channelNo)},
                       {"deviceType", "2"}};
}

QJsonObject Arguments(const QJsonObject &data)
{
    return QJsonObject{{"response", QJsonObject{{"data", data}}}};
}

bool IsSuccess(const QJsonObject &event)
{
    return event["eventName"].toString() == "NotifyEvent" && event["arguments"].toObject().contains("PlaySucess");
}

// Every request the program sent the page that names a channel: the
// channel it names (the value of "channelId=" in its address).
QStringList NamedChannels(const CE2eHarness &run)
{
    QStringList channels;
    for (const QJsonObject &event : run.Events("FireTransFunction")) {
        const QString url = event["arguments"]["request"]["url"].toString();
        const int query = url.indexOf('?');
        if (query < 0)
            continue;
        const QUrlQuery items(url.mid(query + 1));
        if (items.hasQueryItem("channelId"))
            channels << items.queryItemValue("channelId");
    }
    return channels;
}

class Selection : public EmbeddedWindow {
protected:
    void InitWith(int layout)
    {
        SendInit("t", layout);
        ASSERT_EQ(WndCount(), 4);
    }
    void Preview(int channelNo) { m_run.Send(PageCommand("StartPreview", Arguments(Camera(kNvr, channelNo)))); }
    void ChangeModel(int model) { m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", model}})); }

    // The window of each channel's "PlaySucess" from a line on.
    std::map<QString, int> SuccessWindows(int from) const
    {
        std::map<QString, int> windows;
        for (const QJsonObject &event : m_run.Events("NotifyEvent", from))
            if (IsSuccess(event)) {
                const QJsonObject success = event["arguments"]["PlaySucess"].toObject();
                windows[success["channelId"].toString()] = success["index"].toInt();
            }
        return windows;
    }
    bool WaitSuccesses(size_t count, int from)
    {
        return bool(m_run.WaitFor([&](const QJsonObject &) { return SuccessWindows(from).size() >= count; },
                                  CE2eHarness::kDefaultWaitMs, from));
    }
    // Every command sent so far has been handled once its answer is there.
    bool Fence()
    {
        const int from = m_run.LineCount();
        m_run.Send(PageCommand("GetLayout"));
        return bool(m_run.WaitForEvent("FireWndCount", CE2eHarness::kDefaultWaitMs, from));
    }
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
    QString Log() const { return m_run.VorlaLog(); }
};

// Four windows filled, then sixteen: the next starts fill the first free
// windows; the four playing channels stay where they play.
TEST_F(Selection, AfterALargerLayoutStartsFillTheFreeWindows)
{
    InitWith(kFourWindows);
    int from = m_run.LineCount();
    for (int channel = 1; channel <= 4; ++channel)
        Preview(channel);
    ASSERT_TRUE(WaitSuccesses(4, from)) << Log().right(3000).toStdString();
    for (int channel = 1; channel <= 4; ++channel)
        EXPECT_EQ(SuccessWindows(from)[ChannelId(kNvr, channel)], channel - 1);
    ASSERT_TRUE(SetLayout(kSixteenWindows, 16));

    from = m_run.LineCount();
    Preview(5);
    Preview(6);
    ASSERT_TRUE(WaitSuccesses(2, from)) << Log().right(3000).toStdString();
    ASSERT_TRUE(Fence());
    const std::map<QString, int> expected{{ChannelId(kNvr, 5), 4}, {ChannelId(kNvr, 6), 5}};
    EXPECT_EQ(SuccessWindows(from), expected) << "a start replaced a playing channel";
    EXPECT_TRUE(m_run.Events("FireWndCloseData").isEmpty()) << "a playing channel was closed";
    // Each start played in one window: none of the first four was stopped.
    EXPECT_EQ(Log().count(QRegularExpression("start preview with level channel name:[^\\n]*window:[0-3]\\b")), 4);
}

// The playbacks of a test catalogue: channels recorded all day, every day.
QByteArray PlaybackCatalogue(const QString &serial)
{
    return e2e::AllDayCatalogue({"SEL", QStringLiteral("选择店"), serial, "NVR-4", QStringLiteral("回放%1"), 4});
}

class PlaybackSelection : public ::testing::Test {
protected:
    static constexpr const char *kSerial = "SELPB0001";

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(e2e::StartOnCatalogue(m_run, "selection-catalogue.json", PlaybackCatalogue(kSerial)));
        const QJsonObject init{{"layout", kFourWindows},
                               {"response", QJsonObject{{"data", QJsonObject{{"appKey", "e2e-app-key"},
                                                                             {"quvexToken", "e2e-token"},
                                                                             {"userName", "e2e"}}}}}};
        m_run.Send(PageCommand("Init", init));
        ChangeModel(1);
        ASSERT_TRUE(Fence());
    }
    void TearDown() override
    {
        if (m_run.VorlaRunning()) {
            EXPECT_EQ(m_run.Finish(), 0);
        }
    }
    void ChangeModel(int model) { m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", model}})); }
    // A normal playback (today, no times) of a channel.
    void Playback(int channelNo)
    {
        QJsonObject data = Camera(kSerial, channelNo);
        data["storeId"] = "SEL";
        m_run.Send(PageCommand("StartPlayback", Arguments(data)));
    }
    bool Fence()
    {
        const int from = m_run.LineCount();
        m_run.Send(PageCommand("GetLayout"));
        return bool(m_run.WaitForEvent("FireWndCount", CE2eHarness::kDefaultWaitMs, from));
    }
    int Started(int channelNo, int from) const
    {
        int n = 0;
        for (const QJsonObject &event : m_run.Events("PlaybackCtrlCallback", from)) {
            const QJsonObject args = event["arguments"].toObject();
            n += args["ctrlType"].toInt(-1) == kCtrlStarted && args["channelNo"].toInt() == channelNo &&
                 args["deviceSerial"].toString() == kSerial;
        }
        return n;
    }
    bool WaitStarted(int channelNo, int from)
    {
        return bool(m_run.WaitFor([&](const QJsonObject &) { return Started(channelNo, from) > 0; },
                                  CE2eHarness::kDefaultWaitMs, from));
    }
    int PlaybackStarts() const { return m_run.VorlaLog().count(kPlaybackStartLog); }

    CE2eHarness m_run;
};

// The page's stop of all playbacks with the selection on a later window:
// the page hears no window selected, and no request names a channel it
// does not have.
TEST_F(PlaybackSelection, AStopOfAllPlaybacksSendsThePageNothing)
{
    const int from = m_run.LineCount();
    Playback(1);
    Playback(2);
    ASSERT_TRUE(WaitStarted(1, from)) << m_run.VorlaLog().right(3000).toStdString();
    ASSERT_TRUE(WaitStarted(2, from));
    ASSERT_TRUE(Fence());
    const int stop = m_run.LineCount();
    m_run.Send(PageCommand("StopAllPlayback"));
    ASSERT_TRUE(Fence());
    m_run.Send("stopplayback"); // the control's own call
    ASSERT_TRUE(Fence());
    EXPECT_TRUE(m_run.Events("FireWndInfo", stop).isEmpty()) << "a window was announced as selected";
    EXPECT_TRUE(m_run.PageLines("request", "GetPresetListResult", stop).isEmpty());
    for (const QString &channel : NamedChannels(m_run))
        EXPECT_TRUE(!channel.isEmpty() && channel != "null")
            << "a request names channel \"" << channel.toStdString() << "\"";

    // The next start fills the first window.
    const int again = m_run.LineCount();
    Playback(3);
    ASSERT_TRUE(WaitStarted(3, again));
    // Started in the first window, the selection moves on to the second.
    ASSERT_TRUE(m_run.WaitForEvent("FireWndInfo", CE2eHarness::kDefaultWaitMs, again));
    EXPECT_EQ(m_run.Events("FireWndInfo", again).first()["arguments"].toObject()["wndId"].toInt(-1), 1);
    for (const QString &channel : NamedChannels(m_run))
        EXPECT_TRUE(!channel.isEmpty() && channel != "null") << channel.toStdString();
}

// In playback the page's stop of all live views stops the playbacks too:
// after a change to live view and back none of them starts again.
TEST_F(PlaybackSelection, PlaybacksStoppedByTheStopOfLiveViewsStayStopped)
{
    int from = m_run.LineCount();
    Playback(1);
    ASSERT_TRUE(WaitStarted(1, from)) << m_run.VorlaLog().right(3000).toStdString();
    ASSERT_TRUE(Fence());
    const int startsBefore = PlaybackStarts();
    m_run.Send(PageCommand("StopAllPreview"));
    ChangeModel(0);
    ChangeModel(1);
    ASSERT_TRUE(Fence());
    // A restore starts its first playback before the mode command returns.
    EXPECT_EQ(PlaybackStarts(), startsBefore) << "a stopped playback was restored";
    from = m_run.LineCount();
    Playback(2);
    ASSERT_TRUE(WaitStarted(2, from));
    EXPECT_EQ(Started(1, from), 0) << "the stopped playback started again";
    EXPECT_EQ(PlaybackStarts(), startsBefore + 1);
}

} // namespace
