// Live view end to end: the page's start commands through the host to the
// embedded program, live pictures from the simulated cloud in the grid, the
// play results as the page sees them, and faults of the simulated cloud set
// by its start-up fault file.
#include "E2eWindow.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using e2e::ArtifactDir;
using e2e::PageCommand;

const char kNvr[] = "HLVN00000001";
const char kStore[] = "S001";
const char kStoreName[] = "旗舰店";
// Layout kinds of the grid.
const int kOneWindow = 1;
const int kFourWindows = 2;
const int kNineWindows = 6;
// The program ignores talk commands for its first seconds.
const int kTalkQuietMs = 3000;

QString ChannelId(int channelNo)
{
    return QStringLiteral("%1-%2").arg(kNvr).arg(channelNo);
}

// The page's live-view parameters of a channel of the catalogue's NVR.
QJsonObject PreviewArguments(int channelNo)
{
    static const char *const kAreas[] = {"大门", "收银台", "仓库", "货架"};
    const QJsonObject data{{"storeName", kStoreName},
                           {"storeId", kStore},
                           {"deviceSerial", kNvr},
                           {"channelNo", channelNo},
                           {"channelName", QStringLiteral("%1%2").arg(kAreas[(channelNo - 1) % 4]).arg(channelNo)},
                           {"channelId", ChannelId(channelNo)},
                           {"deviceType", "2"}};
    return QJsonObject{{"response", QJsonObject{{"data", data}}}};
}

// "NotifyEvent" comes flat (the play event) or with one inner object.
bool IsPlayEvent(const QJsonObject &event)
{
    const QJsonObject args = event["arguments"].toObject();
    return event["eventName"].toString() == "NotifyEvent" && args.contains("channelId") && args.contains("index");
}

bool IsNotify(const QJsonObject &event, const QString &kind)
{
    return event["eventName"].toString() == "NotifyEvent" && event["arguments"].toObject().contains(kind);
}

// Whether a cell of a screenshot shows a picture: live pictures are
// coloured all over, an idle or failed window is grey with a little text.
bool ShowsPicture(const QImage &shot, const QRect &cell)
{
    const QRect inner = cell.adjusted(cell.width() / 4, cell.height() / 4, -cell.width() / 4, -cell.height() / 4);
    int coloured = 0;
    int samples = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 4)
        for (int x = inner.left(); x <= inner.right(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            coloured += spread > 40 ? 1 : 0;
            ++samples;
        }
    return samples > 0 && coloured * 2 > samples;
}

// The grid's cells in a screenshot of the host: below the host's caption,
// above the main tool bar.
QList<QRect> GridCells(const QImage &shot, int perSide)
{
    const int top = 28;
    const int bottom = shot.height() - 46;
    QList<QRect> cells;
    const int w = shot.width() / perSide;
    const int h = (bottom - top) / perSide;
    for (int row = 0; row < perSide; ++row)
        for (int col = 0; col < perSide; ++col)
            cells.push_back(QRect(col * w, top + row * h, w, h));
    return cells;
}

struct XWindow {
    QRect place; // on the screen
    bool viewable = false;
};

// Every X window of a display below its root.
QList<XWindow> XWindows(const QProcessEnvironment &env)
{
    QList<XWindow> out;
    const QByteArray display = env.value("DISPLAY").toUtf8();
    const QByteArray authority = env.value("XAUTHORITY").toUtf8();
    if (display.isEmpty())
        return out;
    // xcb reads the authority file from the environment when it connects.
    const QByteArray ownAuthority = qgetenv("XAUTHORITY");
    qputenv("XAUTHORITY", authority);
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> conn(xcb_connect(display.constData(), nullptr),
                                                                         xcb_disconnect);
    if (ownAuthority.isEmpty())
        qunsetenv("XAUTHORITY");
    else
        qputenv("XAUTHORITY", ownAuthority);
    if (xcb_connection_has_error(conn.get()))
        return out;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn.get())).data;
    QList<xcb_window_t> pending{screen->root};
    while (!pending.isEmpty()) {
        const xcb_window_t window = pending.takeFirst();
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(conn.get(), xcb_query_tree(conn.get(), window), nullptr), &std::free);
        if (!tree)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(conn.get(), xcb_get_window_attributes(conn.get(), children[i]),
                                                nullptr),
                &std::free);
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(conn.get(), xcb_get_geometry(conn.get(), children[i]), nullptr), &std::free);
            if (!attributes || !geometry)
                continue;
            std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
                xcb_translate_coordinates_reply(
                    conn.get(), xcb_translate_coordinates(conn.get(), children[i], screen->root, 0, 0), nullptr),
                &std::free);
            out.push_back({QRect(place ? place->dst_x : 0, place ? place->dst_y : 0, geometry->width, geometry->height),
                           attributes->map_state == XCB_MAP_STATE_VIEWABLE});
            pending.push_back(children[i]);
        }
    }
    return out;
}

// Moves the pointer on the program's display as the user's mouse does
// (through the X test extension: a warp of the pointer alone brings no
// input events to the program), and clicks there when asked. Empty when it
// did, else why not.
QString MovePointer(const QProcessEnvironment &env, const QPoint &to, bool click = false)
{
    QStringList args{"mousemove", QString::number(to.x()), QString::number(to.y())};
    if (click)
        args << "click"
             << "1";
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished() || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QStringLiteral("xdotool: %1 %2").arg(tool.errorString(), QString::fromUtf8(tool.readAllStandardError()));
    return QString();
}

// X windows left at Qt's default size of a child widget: a native window
// made for a widget that was never laid out. Shown, it is an empty frame
// over the picture.
QList<XWindow> DefaultSizedWindows(const QProcessEnvironment &env)
{
    QList<XWindow> out;
    for (const XWindow &window : XWindows(env))
        if (window.place.size() == QSize(100, 30))
            out.push_back(window);
    return out;
}

class LiveView : public EmbeddedWindow {
protected:
    // Switches and configuration items of the page's initialisation that
    // ask for the reports checked here.
    void InitLive(int layout, int configItem = 0)
    {
        SendInit("t", layout, QJsonObject{{"iConfigItem", configItem}},
                 QJsonObject{{"supportPick", 1}, {"supportChangLog", 1}});
        ASSERT_EQ(WndCount(), layout == kOneWindow ? 1 : 4);
    }

    void StartPreview(int channelNo) { m_run.Send(PageCommand("StartPreview", PreviewArguments(channelNo))); }
    // The same start through the control's own call (the pipe's start command).
    void HostPreview(int channelNo) { m_run.Send("preview " + e2e::Compact(PreviewArguments(channelNo))); }
    void ChangeModel(int model) { m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", model}})); }

    // The play events (flat "NotifyEvent") from a line on, as the page saw them.
    QList<QJsonObject> PlayEvents(int from) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &event : m_run.Events("NotifyEvent", from))
            if (IsPlayEvent(event))
                out.push_back(event["arguments"].toObject());
        return out;
    }

    // The windows of the "PlaySucess" events from a line on, in their order.
    QList<int> SuccessWindows(int from) const
    {
        QList<int> windows;
        for (const QJsonObject &event : m_run.Events("NotifyEvent", from))
            if (IsNotify(event, "PlaySucess"))
                windows.push_back(event["arguments"]["PlaySucess"]["index"].toInt());
        return windows;
    }

    // Waits until `count` "PlaySucess" events (each after its play event)
    // have come from a line on.
    bool WaitSuccesses(int count, int from)
    {
        return bool(
            m_run.WaitFor([this, count, from](const QJsonObject &) { return SuccessWindows(from).size() >= count; },
                          CE2eHarness::kDefaultWaitMs, from));
    }

    // The numbers of the lines from a line on that carry the program's
    // events, in their order.
    QList<int> ProgramEventLines(int from) const
    {
        QList<int> out;
        for (int i = from; i < m_run.LineCount(); ++i)
            if (m_run.Lines()[i].contains("event"))
                out.push_back(i);
        return out;
    }

    // The host's lines from a line on, numbered, for a failure's message.
    QString LinesSeen(int from) const
    {
        QString out;
        for (int i = from; i < m_run.LineCount(); ++i)
            out += QStringLiteral("%1: %2\n").arg(i).arg(e2e::Compact(m_run.Lines()[i]));
        return out;
    }

    // Waits until `count` play events have come from a line on.
    bool WaitPlayEvents(int count, int from)
    {
        int seen = 0;
        return bool(m_run.WaitFor(
            [&seen, count](const QJsonObject &line) {
                const QJsonObject event = line["event"].toObject();
                return IsPlayEvent(event) && ++seen >= count;
            },
            CE2eHarness::kDefaultWaitMs, from));
    }

    // Waits for one more line than a predicate that never holds: reads
    // the host's output for the time given.
    void ReadFor(int ms)
    {
        m_run.WaitFor([](const QJsonObject &) { return false; }, ms, m_run.LineCount());
    }

    QImage Screenshot(const QString &name)
    {
        const QString file = ArtifactDir() + "/" + name;
        QFile::remove(file);
        const int from = m_run.LineCount();
        m_run.Send("screenshot " + file);
        m_run.WaitFor([](const QJsonObject &l) { return l["host"].toString() == "screenshot"; },
                      CE2eHarness::kDefaultWaitMs, from);
        return QImage(file);
    }

    // A screenshot taken until every listed cell shows a picture (the
    // first frames reach the windows a moment after the start result).
    QImage ScreenshotShowing(const QString &name, int perSide, const QList<int> &cells)
    {
        QImage shot;
        QDeadlineTimer deadline(CE2eHarness::kDefaultWaitMs);
        do {
            shot = Screenshot(name);
            bool all = !shot.isNull();
            for (int cell : cells)
                all = all && ShowsPicture(shot, GridCells(shot, perSide)[cell]);
            if (all)
                break;
            ReadFor(200);
        } while (!deadline.hasExpired());
        return shot;
    }
};

// 1. Four starts in four windows: pictures in all four, and for each window
// its play event, then "PlaySucess".
TEST_F(LiveView, FourStartsShowFourPicturesAndReportEachStartInOrder)
{
    InitLive(kFourWindows);
    const int from = m_run.LineCount();
    for (int channel = 1; channel <= 4; ++channel)
        StartPreview(channel);
    ASSERT_TRUE(WaitPlayEvents(4, from)) << m_run.VorlaLog().right(3000).toStdString();
    // Each window's success: the flat event first, "PlaySucess" right after.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto success = m_run.WaitFor(
            [i](const QJsonObject &l) {
                const QJsonObject event = l["event"].toObject();
                return IsNotify(event, "PlaySucess") && event["arguments"]["PlaySucess"]["index"].toInt() == i;
            },
            CE2eHarness::kDefaultWaitMs, from);
        ASSERT_TRUE(success);
        EXPECT_EQ((*success)["event"]["arguments"]["PlaySucess"]["channelId"].toString(), ChannelId(i + 1));
        EXPECT_EQ((*success)["event"]["arguments"]["PlaySucess"]["playMode"].toString(), "preview");
        const int playEvent = m_run.IndexOf(
            [i](const QJsonObject &l) {
                const QJsonObject event = l["event"].toObject();
                return IsPlayEvent(event) && event["arguments"]["index"].toInt() == i;
            },
            from);
        const int sucess = m_run.IndexOf(
            [i](const QJsonObject &l) {
                const QJsonObject event = l["event"].toObject();
                return IsNotify(event, "PlaySucess") && event["arguments"]["PlaySucess"]["index"].toInt() == i;
            },
            from);
        ASSERT_GE(playEvent, 0);
        // The program sends the two at once; the host prints its own lines
        // (its page's answers) whenever they are due, so those may come
        // between: the next line of the program is the "PlaySucess".
        const QList<int> programLines = ProgramEventLines(from);
        EXPECT_EQ(programLines.value(programLines.indexOf(playEvent) + 1, -1), sucess)
            << "the two events of one start come together, play event first; the lines seen:\n"
            << LinesSeen(from).toStdString();
        EXPECT_EQ(m_run.Lines()[playEvent]["event"]["arguments"]["channelId"].toString(), ChannelId(i + 1));
    }
    const QImage shot = ScreenshotShowing("live-four.png", 2, {0, 1, 2, 3});
    ASSERT_FALSE(shot.isNull());
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_TRUE(ShowsPicture(shot, GridCells(shot, 2)[cell])) << "no picture in window " << cell;
    const QProcessEnvironment program = m_run.VorlaEnvironment();
    ASSERT_FALSE(program.value("DISPLAY").isEmpty());
    ASSERT_FALSE(XWindows(program).isEmpty()) << "the display was not read";
    for (const XWindow &window : DefaultSizedWindows(program))
        ADD_FAILURE() << "a window of Qt's default size at " << window.place.x() << "," << window.place.y()
                      << (window.viewable ? ", shown" : ", hidden");
}

// 2. The same start text twice starts once; a third time it starts again
// (the one-window layout restarts the channel in its window).
TEST_F(LiveView, TheSameTextTwiceStartsOnceAndAThirdTimeAgain)
{
    InitLive(kOneWindow);
    int from = m_run.LineCount();
    StartPreview(1);
    ASSERT_TRUE(WaitPlayEvents(1, from));
    from = m_run.LineCount();
    StartPreview(1);
    // The repeat is dropped at once: the layout's answer after it shows it
    // has been handled, and no start follows.
    EXPECT_EQ(WndCount(), 1);
    EXPECT_TRUE(m_run.VorlaLog().contains("the same preview param"));
    StartPreview(1);
    ASSERT_TRUE(WaitPlayEvents(1, from)) << "the third time did not start";
    const QList<QJsonObject> events = PlayEvents(from);
    ASSERT_EQ(events.size(), 1) << "the second text started too";
    EXPECT_EQ(events[0]["index"].toInt(), 0);
    EXPECT_EQ(events[0]["channelId"].toString(), ChannelId(1));
}

// 2b. The page stops every live view and goes to playback and back at once,
// before the stops have reported: nothing comes back. Then it starts two
// again: a change to playback and back brings back those two in their
// windows, not the ones stopped before, and a start after the return takes
// the next free window.
TEST_F(LiveView, AReturnToLiveViewRestoresOnlyWhatPlayedWhenItWasLeft)
{
    InitLive(kFourWindows);
    int from = m_run.LineCount();
    for (int channel = 1; channel <= 4; ++channel)
        StartPreview(channel);
    ASSERT_TRUE(WaitSuccesses(4, from)) << m_run.VorlaLog().right(3000).toStdString();
    // The restore logs its stream level before its first start, on the
    // command's own turn: the layout's answer after it shows whether it ran.
    const QRegularExpression restored(QStringLiteral("\\[StartPreview \\(\\d+\\)\\] : nLevel="));
    const int restoresBefore = m_run.VorlaLog().count(restored);
    m_run.Send(PageCommand("StopAllPreview"));
    ChangeModel(1);
    ChangeModel(0);
    ASSERT_EQ(WndCount(), 4);
    EXPECT_EQ(m_run.VorlaLog().count(restored), restoresBefore) << "stopped live views came back";
    m_run.Send("stoppreview");
    from = m_run.LineCount();
    HostPreview(4);
    HostPreview(1);
    ASSERT_TRUE(WaitSuccesses(2, from)) << m_run.VorlaLog().right(3000).toStdString();

    from = m_run.LineCount();
    ChangeModel(1);
    ChangeModel(0);
    ASSERT_TRUE(WaitSuccesses(2, from)) << "nothing restored";
    HostPreview(5);
    const auto fifth = m_run.WaitFor(
        [](const QJsonObject &l) {
            const QJsonObject event = l["event"].toObject();
            return IsNotify(event, "PlaySucess") &&
                   event["arguments"]["PlaySucess"]["channelId"].toString() == ChannelId(5);
        },
        CE2eHarness::kDefaultWaitMs, from);
    ASSERT_TRUE(fifth) << m_run.VorlaLog().right(3000).toStdString();
    std::map<int, std::string> channelOfWindow;
    for (const QJsonObject &event : PlayEvents(from))
        channelOfWindow[event["index"].toInt()] = event["channelId"].toString().toStdString();
    const std::map<int, std::string> expected{
        {0, ChannelId(4).toStdString()}, {1, ChannelId(1).toStdString()}, {2, ChannelId(5).toStdString()}};
    EXPECT_EQ(channelOfWindow, expected) << "stopped channels came back";
    EXPECT_EQ(SuccessWindows(from).size(), 3);
}

// 3. A store's pool: the program asks the page for the first page of its
// channels, the simulator answers, and the channels fill the windows in
// the page's order.
TEST_F(LiveView, AStoresPoolAsksForItsFirstPageAndFillsTheWindowsInOrder)
{
    InitLive(kFourWindows);
    const int from = m_run.LineCount();
    m_run.Send(PageCommand("StartMultiPreview", QJsonObject{{"storeId", kStore}}));
    const auto answer = m_run.WaitFor(e2e::PageAnswer("GetChannelsByPageResult"), CE2eHarness::kDefaultWaitMs, from);
    ASSERT_TRUE(answer) << "the page was not asked for the channels";
    const QList<QJsonObject> requests = m_run.PageLines("request", "GetChannelsByPageResult", from);
    ASSERT_EQ(requests.size(), 1);
    const QString url = e2e::Compact(requests[0]);
    EXPECT_TRUE(url.contains("storeId=S001")) << url.toStdString();
    EXPECT_TRUE(url.contains("pageNo=1")) << url.toStdString();
    EXPECT_TRUE(url.contains("pageSize=4")) << url.toStdString();

    ASSERT_TRUE(WaitPlayEvents(4, from)) << m_run.VorlaLog().right(3000).toStdString();
    QMap<int, QString> channelOfWindow;
    for (const QJsonObject &event : PlayEvents(from))
        channelOfWindow[event["index"].toInt()] = event["channelId"].toString();
    ASSERT_EQ(channelOfWindow.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(channelOfWindow[i], ChannelId(i + 1)) << "window " << i;
    // The program started them in the page's order.
    const QString log = m_run.VorlaLog();
    int last = -1;
    for (int channel = 1; channel <= 4; ++channel) {
        const int at =
            log.indexOf(QStringLiteral("serial:%1,channel:%2,window:%3").arg(kNvr).arg(channel).arg(channel - 1));
        EXPECT_GT(at, last) << "channel " << channel;
        last = at;
    }
    const QImage shot = ScreenshotShowing("live-pool.png", 2, {0, 1, 2, 3});
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_TRUE(ShowsPicture(shot, GridCells(shot, 2)[cell])) << "no picture in window " << cell;
}

// 4. Faults of the simulated cloud, set by its start-up fault file: a start
// that fails and a stream that breaks show on their windows, and the usage
// error report reaches the page.
class CloudFaults : public LiveView {
protected:
    void BeforeStart() override
    {
        const QString file = m_run.AppDir() + "/faults.json";
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(R"({"failNextCall": [{"function": "Tesmar_StartRealPlayEx", "code": -7, "description": "refused"}],
                      "streams": [{"serial": "HLVN00000001", "channel": 2, "fault": "break"}]})");
        out.close();
        m_run.SetEnvironment("HALVANE_FAULT_FILE", file);
    }
};

TEST_F(CloudFaults, AFailedStartAndABrokenStreamShowOnTheirWindowsAndAreReported)
{
    InitLive(kFourWindows);
    const int from = m_run.LineCount();
    // One at a time: the refusal takes whichever start reaches the cloud first.
    auto failureReport = [this, from](int channelNo) {
        return m_run.WaitFor(
            [channelNo](const QJsonObject &l) {
                const QJsonObject event = l["event"].toObject();
                return event["eventName"].toString() == "FireVideoInfoCollection" &&
                       event["arguments"]["lc"].toString() == "9_4_0098" &&
                       event["arguments"]["biz"]["channel_no"].toInt() == channelNo;
            },
            CE2eHarness::kDefaultWaitMs, from);
    };
    StartPreview(1); // refused
    const auto refused = failureReport(1);
    ASSERT_TRUE(refused) << m_run.VorlaLog().right(3000).toStdString();
    EXPECT_EQ((*refused)["event"]["arguments"]["ety"].toString(), "error");
    EXPECT_EQ((*refused)["event"]["arguments"]["biz"]["device_serial"].toString(), kNvr);
    StartPreview(2); // its stream breaks, and its recovery gives up
    EXPECT_TRUE(failureReport(2)) << m_run.VorlaLog().right(3000).toStdString();
    const int third = m_run.LineCount();
    StartPreview(3); // plays
    ASSERT_TRUE(WaitPlayEvents(1, third));
    EXPECT_EQ(PlayEvents(third)[0]["index"].toInt(), 2);
    const QImage shot = ScreenshotShowing("live-faults.png", 2, {2});
    ASSERT_FALSE(shot.isNull());
    const QList<QRect> cells = GridCells(shot, 2);
    EXPECT_FALSE(ShowsPicture(shot, cells[0])) << "the refused start shows a picture";
    EXPECT_FALSE(ShowsPicture(shot, cells[1])) << "the broken stream shows a picture";
    EXPECT_TRUE(ShowsPicture(shot, cells[2]));
    for (const QJsonObject &event : PlayEvents(from))
        EXPECT_NE(event["index"].toInt(), 0) << "the refused start was reported as started";
}

// 5. A snapshot of the playing window brings the picture events; of an
// idle window, the empty capture event and the tip.
TEST_F(LiveView, ASnapshotOfAPlayingWindowIsReportedAndOfAnIdleOneRefused)
{
    InitLive(kOneWindow);
    int from = m_run.LineCount();
    const QStringList tipsBefore = m_run.Tips();
    m_run.Send(PageCommand("CaptureJPGEx"));
    const auto empty = m_run.WaitForEvent("FireOcxCapture", CE2eHarness::kDefaultWaitMs, from);
    ASSERT_TRUE(empty);
    EXPECT_TRUE((*empty)["event"]["arguments"]["picUrl"].toString().isEmpty());
    EXPECT_TRUE((*empty)["event"]["arguments"]["channelId"].toString().isEmpty());
    EXPECT_EQ(WndCount(), 1); // the capture command has been handled whole
    EXPECT_EQ(m_run.Tips().mid(tipsBefore.size()), QStringList{"请选择有视频的窗口进行抓图 "});

    from = m_run.LineCount();
    StartPreview(1);
    ASSERT_TRUE(WaitPlayEvents(1, from));
    // The start is reported before the first picture is decoded; a snapshot
    // needs a picture.
    const QImage shot = ScreenshotShowing("live-capture.png", 1, {0});
    ASSERT_TRUE(ShowsPicture(shot, GridCells(shot, 1)[0]));
    from = m_run.LineCount();
    m_run.Send(PageCommand("CaptureJPGEx"));
    const auto capture = m_run.WaitForEvent("FireOcxCapture", CE2eHarness::kDefaultWaitMs, from);
    ASSERT_TRUE(capture) << m_run.VorlaLog().right(3000).toStdString();
    const QJsonObject args = (*capture)["event"]["arguments"].toObject();
    EXPECT_EQ(args["channelId"].toString(), ChannelId(1));
    EXPECT_EQ(args["storeId"].toString(), kStore);
    const auto data = m_run.WaitForEvent("FireCaptureData", CE2eHarness::kDefaultWaitMs, from);
    ASSERT_TRUE(data) << m_run.VorlaLog().split('\n').filter(QRegExp("apture|icture|base64")).join('\n').toStdString();
    EXPECT_FALSE((*data)["event"]["arguments"]["data"].toString().isEmpty());
}

// 6. The page switches the sound of the playing window and reads it back:
// each brings the volume event (the switch's own read-back names no window
// of its own), the read-back has the volume set.
TEST_F(LiveView, VolumeCommandsReportTheVolume)
{
    InitLive(kOneWindow);
    const int started = m_run.LineCount();
    StartPreview(1);
    ASSERT_TRUE(WaitPlayEvents(1, started));
    // The player takes commands once it has pictures.
    const QImage shot = ScreenshotShowing("live-volume.png", 1, {0});
    ASSERT_TRUE(ShowsPicture(shot, GridCells(shot, 1)[0]));
    int from = m_run.LineCount();
    m_run.Send(PageCommand("OperationVolume", QJsonObject{{"volumeSwitch", 1}, {"volume", 60}}));
    EXPECT_TRUE(m_run.WaitForEvent("FireOcxVolumeInfo", CE2eHarness::kDefaultWaitMs, from));
    from = m_run.LineCount();
    m_run.Send(PageCommand("GetVolumeInfo", QJsonObject{{"index", 0}}));
    const auto read = m_run.WaitForEvent("FireOcxVolumeInfo", CE2eHarness::kDefaultWaitMs, from);
    ASSERT_TRUE(read);
    const QJsonObject args = (*read)["event"]["arguments"].toObject();
    EXPECT_EQ(args["index"].toInt(), 0);
    EXPECT_EQ(args["volumeSwitch"].toInt(), 1);
    // 60 % comes back through the player's 16-bit scale as 59 or 60.
    EXPECT_NEAR(args["volume"].toInt(), 60, 1);
}

// 7. Voice talk on the playing window once the program's quiet time has
// passed: started and stopped, each reported to the page (configuration
// item 2 asks for it).
TEST_F(LiveView, TalkStartsAndStopsAndEachIsReported)
{
    QDeadlineTimer quiet(kTalkQuietMs); // the program's window exists by now
    InitLive(kOneWindow, 2);
    int from = m_run.LineCount();
    StartPreview(1);
    ASSERT_TRUE(WaitPlayEvents(1, from));
    // What is left of the program's quiet time (a property of the program,
    // measured from its window's creation, before this test's start).
    if (!quiet.hasExpired())
        ReadFor(int(quiet.remainingTime()) + 100);
    const QJsonObject target{{"deviceSerial", kNvr}, {"channelNo", 1}};
    from = m_run.LineCount();
    m_run.Send(PageCommand("StartTalk", target));
    auto talk = [this](int result, int fromLine) {
        return m_run.WaitFor(
            [result](const QJsonObject &l) {
                const QJsonObject event = l["event"].toObject();
                return IsNotify(event, "TalkStatus") && event["arguments"]["TalkStatus"]["optResult"].toInt() == result;
            },
            CE2eHarness::kDefaultWaitMs, fromLine);
    };
    const auto started = talk(1, from);
    ASSERT_TRUE(started) << m_run.VorlaLog().right(3000).toStdString();
    const QJsonObject status = (*started)["event"]["arguments"]["TalkStatus"].toObject();
    EXPECT_EQ(status["index"].toInt(), 0);
    EXPECT_EQ(status["DevSerial"].toString(), kNvr);
    EXPECT_EQ(status["ChannelNo"].toInt(), 1);
    Screenshot("live-talk.png");
    from = m_run.LineCount();
    m_run.Send(PageCommand("StopTalk", target));
    EXPECT_TRUE(talk(0, from)) << m_run.VorlaLog().right(3000).toStdString();
}

// 8. A change of mode brings the live views back in windows 0, 1, ...: to
// playback and back, and to the compact live view before any playback.
TEST_F(LiveView, ModeChangesBringTheLiveViewsBack)
{
    InitLive(kFourWindows);
    int from = m_run.LineCount();
    for (int channel = 1; channel <= 3; ++channel)
        StartPreview(channel);
    ASSERT_TRUE(WaitPlayEvents(3, from));

    const struct {
        int model;
        const char *shot;
    } changes[] = {{2, "live-restored-compact.png"}, {1, nullptr}, {0, "live-restored.png"}};
    for (const auto &change : changes) {
        SCOPED_TRACE(change.model);
        from = m_run.LineCount();
        m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", change.model}}));
        if (change.model == 1) {
            EXPECT_GT(WndCount(), 0);
            continue;
        }
        ASSERT_TRUE(WaitPlayEvents(3, from)) << m_run.VorlaLog().right(3000).toStdString();
        QMap<int, QString> channelOfWindow;
        for (const QJsonObject &event : PlayEvents(from))
            channelOfWindow[event["index"].toInt()] = event["channelId"].toString();
        ASSERT_EQ(channelOfWindow.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(channelOfWindow[i], ChannelId(i + 1)) << "window " << i;
        const QImage shot = ScreenshotShowing(change.shot, 2, {0, 1, 2});
        for (int cell = 0; cell < 3; ++cell)
            EXPECT_TRUE(ShowsPicture(shot, GridCells(shot, 2)[cell])) << "no picture in window " << cell;
        EXPECT_TRUE(DefaultSizedWindows(m_run.VorlaEnvironment()).isEmpty());
    }
}

// 8b. A smaller layout hides windows that go on playing. The page's start
// of a channel a hidden window plays shows it: the hidden window closes (the
// page hears it) and the channel plays in a window in view, where the
// start's window is, since the selection was left on a hidden window too.
TEST_F(LiveView, AStartOfAChannelOfAHiddenWindowPlaysItInView)
{
    SendInit("t", kNineWindows);
    ASSERT_EQ(WndCount(), 9);
    int from = m_run.LineCount();
    for (int channel = 1; channel <= 5; ++channel)
        StartPreview(channel);
    ASSERT_TRUE(WaitSuccesses(5, from)) << m_run.VorlaLog().right(3000).toStdString();
    m_run.Send(PageCommand("OPen_SetLayout", QJsonObject{{"Layout", kFourWindows}}));
    ASSERT_EQ(WndCount(), 4);

    from = m_run.LineCount();
    // Asked from another place of the page: not the same text as its last start.
    QJsonObject again = PreviewArguments(5);
    again.insert("from", "alarm");
    m_run.Send(PageCommand("StartPreview", again));
    ASSERT_TRUE(WaitSuccesses(1, from)) << "nothing played: " << m_run.VorlaLog().right(3000).toStdString();
    const QList<int> windows = SuccessWindows(from);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_LT(windows[0], 4) << "it plays unseen";
    const QList<QJsonObject> closed = m_run.Events("FireWndCloseData", from);
    ASSERT_EQ(closed.size(), 1) << "the hidden window still plays it";
    EXPECT_EQ(closed[0]["arguments"]["wndId"].toInt(), 4);
    EXPECT_EQ(closed[0]["arguments"]["channelId"].toString(), ChannelId(5));
}

// 9. An encrypted channel started without its key: the session opens (the
// page hears "PlaySucess") and the player refuses the stream (the page gets
// the failure with the player's code). Its window shows the reason as the
// offline camera's window beside it does, with no playing title, and keeps
// showing it while the pointer rests on the window and after it has left.
TEST_F(LiveView, AnEncryptedChannelWithoutItsKeyKeepsItsReasonUnderThePointer)
{
    InitLive(kFourWindows);
    const struct {
        const char *serial;
        const char *name;
        int code;
    } windows[] = {{"HLVI00000006", "门店", -10017}, {"HLVI00000002", "仓库", 5}};
    const int from = m_run.LineCount();
    for (const auto &w : windows) {
        const QJsonObject data{{"storeName", kStoreName},
                               {"storeId", kStore},
                               {"deviceSerial", w.serial},
                               {"channelNo", 1},
                               {"channelName", QString::fromUtf8(w.name)},
                               {"channelId", QStringLiteral("%1-1").arg(w.serial)}};
        m_run.Send(PageCommand("StartPreview", QJsonObject{{"response", QJsonObject{{"data", data}}}}));
        const auto failure = m_run.WaitFor(
            [&w](const QJsonObject &l) {
                const QJsonObject event = l["event"].toObject();
                return event["eventName"].toString() == "FireVideoInfoCollection" &&
                       event["arguments"]["lc"].toString() == "9_4_0098" &&
                       event["arguments"]["ety"].toString() == "error" &&
                       event["arguments"]["biz"]["device_serial"].toString() == w.serial &&
                       event["arguments"]["biz"]["error_code"].toInt() == w.code;
            },
            CE2eHarness::kDefaultWaitMs, from);
        ASSERT_TRUE(failure) << w.serial << "\n" << m_run.VorlaLog().right(3000).toStdString();
    }
    const int success = m_run.IndexOf(
        [](const QJsonObject &l) {
            const QJsonObject event = l["event"].toObject();
            return IsNotify(event, "PlaySucess") &&
                   event["arguments"]["PlaySucess"]["channelId"].toString() == "HLVI00000002-1";
        },
        from);
    EXPECT_GE(success, 0) << "the opened session of the encrypted channel is reported";

    // In a cell: lit pixels of its title strip, of the reason's line (the
    // error panel's buttons are below it) and of its bottom tool bar.
    struct CellLook {
        int title = 0;
        int reason = 0;
        int bottomBar = 0;
    };
    auto lit = [](const QImage &shot, const QRect &band) {
        int count = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                count += qGray(shot.pixel(x, y)) > 100 ? 1 : 0;
        return count;
    };
    auto look = [&lit](const QImage &shot, int cell) {
        const QRect c = GridCells(shot, 2)[cell];
        const int inner = c.width() * 9 / 10;
        const int left = c.left() + (c.width() - inner) / 2;
        CellLook out;
        out.title = lit(shot, QRect(left, c.top() + 5, inner, 20));
        out.reason = lit(shot, QRect(left, c.top() + c.height() / 2 + 1, inner, 16));
        out.bottomBar = lit(shot, QRect(left, c.bottom() - 33, inner, 30));
        return out;
    };
    // Screenshots until a condition on the encrypted channel's cell holds.
    auto shotUntil = [this, &look](const QString &name, const std::function<bool(const CellLook &)> &until) {
        QImage shot;
        QDeadlineTimer deadline(CE2eHarness::kDefaultWaitMs);
        do {
            shot = Screenshot(name);
            if (!shot.isNull() && until(look(shot, 1)))
                break;
            ReadFor(200);
        } while (!deadline.hasExpired());
        return shot;
    };
    auto expectReasonOnly = [](const CellLook &cell, const char *window) {
        EXPECT_GT(cell.reason, 40) << window << ": no reason shown";
        EXPECT_EQ(cell.title, 0) << window << ": a title strip is shown";
    };

    QImage shot = shotUntil("live-encrypted-no-key.png", [](const CellLook &cell) { return cell.reason > 0; });
    ASSERT_FALSE(shot.isNull());
    expectReasonOnly(look(shot, 0), "offline camera");
    expectReasonOnly(look(shot, 1), "encrypted channel");
    EXPECT_EQ(look(shot, 1).bottomBar, 0);

    // The pointer on the encrypted channel's window: its tool bar comes, as
    // on the offline camera's, and the reason stays.
    const QProcessEnvironment program = m_run.VorlaEnvironment();
    QPoint origin;
    for (const XWindow &window : XWindows(program))
        if (window.viewable && window.place.size() == shot.size())
            origin = window.place.topLeft();
    const QList<QRect> cells = GridCells(shot, 2);
    ASSERT_EQ(MovePointer(program, origin + cells[1].center()), QString());
    ASSERT_EQ(MovePointer(program, origin + cells[1].center() + QPoint(10, 5)), QString());
    shot = shotUntil("live-encrypted-no-key-hover.png", [](const CellLook &cell) { return cell.bottomBar > 0; });
    ASSERT_GT(look(shot, 1).bottomBar, 0) << "the pointer's window shows no tool bar";
    expectReasonOnly(look(shot, 1), "encrypted channel under the pointer");

    // And after the pointer has left for another window.
    ASSERT_EQ(MovePointer(program, origin + cells[3].center()), QString());
    shot = shotUntil("live-encrypted-no-key-left.png", [](const CellLook &cell) { return cell.bottomBar == 0; });
    EXPECT_EQ(look(shot, 1).bottomBar, 0);
    expectReasonOnly(look(shot, 1), "encrypted channel after the pointer left");

    // "错误详情" of the offline camera (a code of the cloud) shows the code's
    // text and keeps the panel; it does not start the channel again. The
    // button is the left half of the panel centred under the reason.
    ASSERT_EQ(MovePointer(program, origin + cells[0].center() + QPoint(-53, 45), true), QString());
    const QString offlineText = QStringLiteral("设备不在线，请检查设备网络");
    QDeadlineTimer deadline(CE2eHarness::kDefaultWaitMs);
    while (!m_run.Tips().contains(offlineText) && !deadline.hasExpired())
        ReadFor(100);
    EXPECT_TRUE(m_run.Tips().contains(offlineText)) << m_run.Tips().join('\n').toStdString();
    EXPECT_FALSE(m_run.VorlaLog().contains("again play")) << "the channel was started again";
    shot = Screenshot("live-offline-details.png");
    expectReasonOnly(look(shot, 0), "offline camera after its details");
}

} // namespace
