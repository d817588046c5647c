// The embedded program on a desktop: the host under a reparenting window
// manager (openbox), or under none, the user's clicks and keys sent through
// the X server as a mouse and a keyboard send them (xdotool, over the X test
// extension), and the screen read from the X window tree after each step.
#include "AllDayCatalogue.h"
#include "CE2eHarness.h"
#include "E2eCatalogue.h"
#include "E2eWindow.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using e2e::PageCommand;

const char kSerial[] = "E2EKEY0001";
// Playback-control kinds of the page's "PlaybackCtrlCallback".
constexpr int kCtrlStarted = 0;
constexpr int kCtrlPaused = 1;
constexpr int kCtrlResumed = 2;
// Waits for what the user sees after a key or a click: well above what the
// program takes on a busy machine, far below a user's patience.
constexpr int kAnswerMs = 10000;

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> XcbReply<T> Reply(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

struct XWin {
    xcb_window_t id = 0;
    xcb_window_t parent = 0;
    QRect place; // on the screen
    bool viewable = false;
    QString wmClass; // the class part of WM_CLASS
};

// The program's X display as the test reads it, on a connection of its own.
class XScreen {
public:
    explicit XScreen(const QProcessEnvironment &env) : m_connection(nullptr, &xcb_disconnect)
    {
        const QByteArray display = env.value("DISPLAY").toUtf8();
        if (display.isEmpty())
            return;
        // xcb reads the authority file from the environment when it connects.
        const QByteArray own = qgetenv("XAUTHORITY");
        qputenv("XAUTHORITY", env.value("XAUTHORITY").toUtf8());
        m_connection.reset(xcb_connect(display.constData(), nullptr));
        if (own.isEmpty())
            qunsetenv("XAUTHORITY");
        else
            qputenv("XAUTHORITY", own);
        if (xcb_connection_has_error(m_connection.get()))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    }
    bool Ok() const { return m_root != 0; }
    xcb_window_t Root() const { return m_root; }

    // The window that has the keyboard focus.
    xcb_window_t Focus() const
    {
        auto focus =
            Reply(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
        return focus ? focus->focus : 0;
    }

    // The window manager has dealt with everything the X server told it
    // before now once it has framed a window mapped now (it takes the
    // server's notices in order).
    bool ManagerCaughtUp(int timeoutMs) const
    {
        xcb_connection_t *c = m_connection.get();
        const xcb_window_t probe = xcb_generate_id(c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 20, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        xcb_map_window(c, probe);
        xcb_flush(c);
        QDeadlineTimer deadline(timeoutMs);
        bool framed = false;
        while (!framed && !deadline.hasExpired()) {
            auto tree = Reply(xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr));
            framed = tree && tree->parent != m_root;
            if (!framed)
                QThread::msleep(5); // the tree has no signal to wait on
        }
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        return framed;
    }

    // Every window below the root, parents before their children; one level
    // at a time, its requests sent together.
    QList<XWin> Tree() const
    {
        xcb_connection_t *c = m_connection.get();
        QList<XWin> out;
        std::vector<xcb_window_t> level{m_root};
        while (!level.empty()) {
            std::vector<xcb_query_tree_cookie_t> trees;
            for (xcb_window_t window : level)
                trees.push_back(xcb_query_tree(c, window));
            std::vector<XWin> found;
            for (size_t i = 0; i < level.size(); ++i) {
                auto tree = Reply(xcb_query_tree_reply(c, trees[i], nullptr));
                if (!tree)
                    continue;
                const xcb_window_t *children = xcb_query_tree_children(tree.get());
                for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k) {
                    XWin w;
                    w.id = children[k];
                    w.parent = level[i];
                    found.push_back(w);
                }
            }
            struct Asked {
                xcb_get_window_attributes_cookie_t attributes;
                xcb_get_geometry_cookie_t geometry;
                xcb_translate_coordinates_cookie_t place;
                xcb_get_property_cookie_t wmClass;
            };
            std::vector<Asked> asked;
            for (const XWin &w : found)
                asked.push_back({xcb_get_window_attributes(c, w.id), xcb_get_geometry(c, w.id),
                                 xcb_translate_coordinates(c, w.id, m_root, 0, 0),
                                 xcb_get_property(c, 0, w.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64)});
            level.clear();
            for (size_t i = 0; i < found.size(); ++i) {
                XWin w = found[i];
                auto attributes = Reply(xcb_get_window_attributes_reply(c, asked[i].attributes, nullptr));
                auto geometry = Reply(xcb_get_geometry_reply(c, asked[i].geometry, nullptr));
                auto place = Reply(xcb_translate_coordinates_reply(c, asked[i].place, nullptr));
                auto wmClass = Reply(xcb_get_property_reply(c, asked[i].wmClass, nullptr));
                if (!attributes || !geometry || !place)
                    continue;
                w.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                w.place = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
                w.wmClass = ClassOf(wmClass.get());
                out.push_back(w);
                level.push_back(w.id);
            }
        }
        return out;
    }

private:
    // The class part of WM_CLASS ("instance\0class\0").
    static QString ClassOf(xcb_get_property_reply_t *property)
    {
        if (!property)
            return QString();
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(property)),
                               xcb_get_property_value_length(property));
        const QList<QByteArray> parts = value.split('\0');
        return parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = 0;
};

// The windows that matter here, read from one look at the tree.
struct Desktop {
    QList<XWin> tree;
    std::optional<XWin> host;    // the host's own window (its client window)
    std::optional<XWin> program; // the program's main window inside it

    explicit Desktop(const XScreen &x) : tree(x.Tree())
    {
        for (const XWin &w : tree)
            if (w.wmClass.compare(QLatin1String("draxel-host"), Qt::CaseInsensitive) == 0 && w.viewable && !host)
                host = w;
        for (const XWin &w : tree)
            if (host && w.wmClass == QLatin1String("Vorla") && IsBelow(w.id, host->id) && !program)
                program = w;
    }
    const XWin *Find(xcb_window_t id) const
    {
        for (const XWin &w : tree)
            if (w.id == id)
                return &w;
        return nullptr;
    }
    bool IsBelow(xcb_window_t window, xcb_window_t ancestor) const
    {
        for (const XWin *w = Find(window); w; w = Find(w->parent))
            if (w->parent == ancestor)
                return true;
        return false;
    }
    // The program's windows shown anywhere but inside the host: a window of
    // its own on the desktop (in a manager's frame or not).
    QList<XWin> ProgramWindowsOutside() const
    {
        QList<XWin> out;
        for (const XWin &w : tree)
            if (w.wmClass == QLatin1String("Vorla") && w.viewable && !(host && IsBelow(w.id, host->id)))
                out.push_back(w);
        return out;
    }
    // The shown windows of the program's play area inside its main window:
    // the play windows' native surfaces, each a good part of a grid cell.
    int PlaySurfacesInside() const
    {
        int n = 0;
        if (program)
            for (const XWin &w : tree)
                n += w.viewable && IsBelow(w.id, program->id) && w.place.width() >= program->place.width() / 4 &&
                     w.place.height() >= program->place.height() / 5;
        return n;
    }
    QString Describe() const
    {
        QString out;
        for (const XWin &w : tree)
            if (w.viewable && w.place.width() > 40)
                out += QStringLiteral("0x%1 in 0x%2 %3 %4,%5 %6x%7\n")
                           .arg(w.id, 0, 16)
                           .arg(w.parent, 0, 16)
                           .arg(w.wmClass.isEmpty() ? QStringLiteral("-") : w.wmClass)
                           .arg(w.place.x())
                           .arg(w.place.y())
                           .arg(w.place.width())
                           .arg(w.place.height());
        return out;
    }
};

// The user's mouse and keyboard on the program's display.
// The user's mouse and keyboard on the program's display. Steps are put
// together and sent by one run of xdotool.
class User {
public:
    explicit User(QProcessEnvironment env) : m_env(std::move(env)) {}
    QString Why() const { return m_why; }

    static QStringList Click(const QPoint &at, int clicks = 1)
    {
        return {
            "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat", QString::number(clicks),
            "1"};
    }
    static QStringList Key(const QString &key) { return {"key", key}; }

    bool Do(const QStringList &steps)
    {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.start(QStringLiteral("xdotool"), steps);
        if (!tool.waitForFinished() || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            m_why = QStringLiteral("xdotool %1: %2 %3")
                        .arg(steps.join(' '), tool.errorString(), QString::fromUtf8(tool.readAllStandardError()));
            return false;
        }
        return true;
    }

private:
    QProcessEnvironment m_env;
    QString m_why;
};

QJsonObject PlaybackArgs(int channelNo)
{
    const QString day = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    QJsonObject data{{"deviceSerial", kSerial},
                     {"channelNo", channelNo},
                     {"channelId", QStringLiteral("%1-%2").arg(kSerial).arg(channelNo)},
                     {"channelName", QStringLiteral("按键%1").arg(channelNo)},
                     {"storeName", "按键店"},
                     {"storeId", "SKEY"},
                     {"startTime", day + " 00:00:00"},
                     {"endTime", day + " 23:59:59"}};
    return QJsonObject{{"response", QJsonObject{{"data", data}}}};
}

// The program embedded in the host with four windows in playback, channel 1
// playing in window 0; the host under openbox or under no window manager.
class EmbeddedOnADesktop : public ::testing::Test {
protected:
    void Start(bool windowManager)
    {
        m_run.SetWindowManager(windowManager);
        ASSERT_NO_FATAL_FAILURE(e2e::StartOnCatalogue(
            m_run, "desktop-catalogue.json",
            e2e::AllDayCatalogue({"SKEY", "按键店", kSerial, "NVR-4", QStringLiteral("按键%1"), 4})));
        m_run.Send(
            PageCommand("Init", QJsonObject{{"layout", 4},
                                            {"response", QJsonObject{{"data", QJsonObject{{"appKey", "e2e-app-key"},
                                                                                          {"quvexToken", "e2e-token"},
                                                                                          {"userName", "e2e"}}}}}}));
        m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 1}}));
        const int from = m_run.LineCount();
        m_run.Send(PageCommand("StartPlayback", PlaybackArgs(1)));
        // The start is not what these tests judge: the harness's wait.
        ASSERT_TRUE(WaitCtrl(kCtrlStarted, from, CE2eHarness::kDefaultWaitMs)) << "the playback did not start";
        m_x = std::make_unique<XScreen>(m_run.VorlaEnvironment());
        m_user = std::make_unique<User>(m_run.VorlaEnvironment());
        ASSERT_TRUE(m_x->Ok()) << "no look at the program's display";
        ASSERT_TRUE(WaitDesktop([](const Desktop &d) { return d.program && d.program->viewable; }))
            << "the program's window is not shown inside the host";
    }
    void TearDown() override
    {
        if (m_run.VorlaRunning()) {
            EXPECT_EQ(m_run.Finish(), 0);
        }
    }

    // Until the page has been sent a playback-control event of the kind.
    bool WaitCtrl(int kind, int from, int timeoutMs = kAnswerMs)
    {
        return bool(m_run.WaitFor(
            [kind](const QJsonObject &line) {
                return CE2eHarness::EventName(line) == "PlaybackCtrlCallback" &&
                       line["event"]["arguments"]["ctrlType"].toInt(-1) == kind;
            },
            timeoutMs, from));
    }
    // Until the X window tree shows what is asked (read at most every 20 ms:
    // the tree has no signal to wait on), reading the host's lines meanwhile.
    bool WaitDesktop(const std::function<bool(const Desktop &)> &shows, int timeoutMs = kAnswerMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (shows(Desktop(*m_x)))
                return true;
            if (deadline.hasExpired())
                return false;
            m_run.WaitFor([](const QJsonObject &) { return false; }, 20, m_run.LineCount());
        }
    }
    static QPoint Within(const QRect &r, double x, double y)
    {
        return QPoint(r.x() + int(r.width() * x), r.y() + int(r.height() * y));
    }
    // The playback bar's full-screen button: the last one at its right end,
    // at the bottom of the play area.
    static QPoint FullScreenButton(const QRect &area)
    {
        return QPoint(area.right() - kButtonFromRight, area.bottom() - kButtonFromBottom);
    }
    static constexpr int kButtonFromRight = 20;
    static constexpr int kButtonFromBottom = 25;

    QString LogTail(int lines = 40) const
    {
        const QStringList all = m_run.VorlaLog().split('\n');
        return all.mid(std::max(0, int(all.size()) - lines)).join('\n');
    }
    // The program's main window on the screen. One look at the tree while
    // the manager moves windows may miss it: waited for; empty if not shown.
    QRect ProgramPlace()
    {
        QRect place;
        WaitDesktop([&place](const Desktop &d) {
            if (d.program && d.program->viewable)
                place = d.program->place;
            return !place.isEmpty();
        });
        return place;
    }

    static bool IsFullScreen(const Desktop &d)
    {
        for (const XWin &w : d.ProgramWindowsOutside())
            if (w.place.width() >= kScreen.width() && w.place.height() >= kScreen.height())
                return true;
        return false;
    }
    // The keyboard focus is in the full-screen play area, as the click
    // into it leaves it for the user's next key.
    bool HasFocusInFullScreen() const
    {
        const Desktop d(*m_x);
        const xcb_window_t focus = m_x->Focus();
        for (const XWin &w : d.ProgramWindowsOutside())
            if (w.id == focus || d.IsBelow(focus, w.id))
                return true;
        return false;
    }
    static bool IsBackInside(const Desktop &d)
    {
        return d.program && d.program->viewable && d.ProgramWindowsOutside().isEmpty() && d.PlaySurfacesInside() > 0;
    }
    // The harness's screen.
    static constexpr QSize kScreen{1600, 1000};

    CE2eHarness m_run;
    std::unique_ptr<XScreen> m_x;
    std::unique_ptr<User> m_user;
};

constexpr QSize EmbeddedOnADesktop::kScreen;

class OnTheDesktop : public EmbeddedOnADesktop, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
};

// Space pauses and resumes the selected playback right after a click into
// its window, playing or paused, wherever the click lands in it.
TEST_P(OnTheDesktop, SpaceAfterAClickIntoAPlayWindowPausesAndResumes)
{
    // Spots in window 0, the top-left quarter of the grid.
    const QPointF spots[] = {{0.25, 0.2}, {0.1, 0.1}, {0.4, 0.3}, {0.2, 0.35}};
    bool paused = false;
    for (int press = 0; press < 8; ++press) {
        SCOPED_TRACE(testing::Message() << "press " << press << (paused ? " (paused)" : " (playing)"));
        const QPointF spot = spots[press % 4];
        const int from = m_run.LineCount();
        const QRect program = ProgramPlace();
        ASSERT_FALSE(program.isEmpty()) << "the program's window is not shown inside the host";
        ASSERT_TRUE(m_user->Do(User::Click(Within(program, spot.x(), spot.y())) + User::Key("space")))
            << m_user->Why().toStdString();
        ASSERT_TRUE(WaitCtrl(paused ? kCtrlResumed : kCtrlPaused, from))
            << "Space after a click into the window did not reach the program; the program's log ends:\n"
            << LogTail().toStdString();
        paused = !paused;
    }
}

// In full screen too, after a click into the picture, Space pauses and
// resumes the playback and Escape brings the area back into the host.
TEST_P(OnTheDesktop, SpaceAndEscapeInFullScreenAfterAClick)
{
    const QRect screen(QPoint(0, 0), kScreen);
    const QRect program = ProgramPlace();
    ASSERT_FALSE(program.isEmpty()) << "the program's window is not shown inside the host";
    ASSERT_TRUE(m_user->Do(User::Click(FullScreenButton(program)))) << m_user->Why().toStdString();
    ASSERT_TRUE(WaitDesktop(IsFullScreen)) << "not full screen:\n" << Desktop(*m_x).Describe().toStdString();
    ASSERT_TRUE(m_user->Do(User::Click(Within(screen, 0.25, 0.2))));
    ASSERT_TRUE(WaitDesktop([this](const Desktop &) { return HasFocusInFullScreen(); }))
        << "a click into the full-screen picture leaves the keyboard focus elsewhere";
    int from = m_run.LineCount();
    ASSERT_TRUE(m_user->Do(User::Key("space")));
    ASSERT_TRUE(WaitCtrl(kCtrlPaused, from)) << "Space in full screen did not pause";
    from = m_run.LineCount();
    ASSERT_TRUE(m_user->Do(User::Click(Within(screen, 0.3, 0.3)) + User::Key("space")));
    ASSERT_TRUE(WaitCtrl(kCtrlResumed, from)) << "Space in full screen did not resume";
    ASSERT_TRUE(m_user->Do(User::Key("Escape")));
    ASSERT_TRUE(WaitDesktop(IsBackInside)) << "Escape did not bring the area back:\n"
                                           << Desktop(*m_x).Describe().toStdString();
}

// Escape right after the bar's button took the area to full screen, with no
// click into the picture first, brings it back: the area has the keyboard
// focus from the start, and keeps it through Space presses there (which
// pause and resume the playback), though the pointer crossed the main window
// under it on the way in.
TEST_P(OnTheDesktop, EscapeRightAfterEnteringFullScreenWithoutAClick)
{
    for (int cycle = 0; cycle < 6; ++cycle) {
        const bool spaceFirst = cycle % 2 == 1;
        SCOPED_TRACE(testing::Message() << "cycle " << cycle << (spaceFirst ? ", Space twice first" : ""));
        const QRect program = ProgramPlace();
        ASSERT_FALSE(program.isEmpty()) << "the program's window is not shown inside the host";
        ASSERT_TRUE(m_user->Do(User::Click(FullScreenButton(program)))) << m_user->Why().toStdString();
        ASSERT_TRUE(WaitDesktop(IsFullScreen)) << "not full screen:\n" << Desktop(*m_x).Describe().toStdString();
        ASSERT_TRUE(WaitDesktop([this](const Desktop &) { return HasFocusInFullScreen(); }))
            << "the full-screen area does not take the keyboard focus";
        if (spaceFirst) {
            for (const int kind : {kCtrlPaused, kCtrlResumed}) {
                const int from = m_run.LineCount();
                ASSERT_TRUE(m_user->Do(User::Key("space")));
                ASSERT_TRUE(WaitCtrl(kind, from)) << "Space in full screen did not reach the program; its log ends:\n"
                                                  << LogTail().toStdString();
            }
            // The program has dealt with all that came before the keys.
            ASSERT_TRUE(HasFocusInFullScreen()) << "the keyboard focus left the full-screen area";
        }
        ASSERT_TRUE(m_user->Do(User::Key("Escape")));
        ASSERT_TRUE(WaitDesktop(IsBackInside)) << "Escape did not bring the area back:\n"
                                               << Desktop(*m_x).Describe().toStdString() << "the program's log ends:\n"
                                               << LogTail().toStdString();
    }
}

// Full screen and back, fifty times, under openbox, by the bar's button and
// by Escape, with clicks and double clicks into the picture between: after
// each way back the play area is inside the host's window again and shown,
// and no window of the program is left on the desktop, also once the
// manager has dealt with all that went before.
class FullScreenUnderOpenbox : public EmbeddedOnADesktop {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(true)); }
};

TEST_F(FullScreenUnderOpenbox, FiftyTimesInAndBackEndInsideTheHost)
{
    const QRect screen(QPoint(0, 0), kScreen);
    for (int cycle = 0; cycle < 50; ++cycle) {
        const bool byEscape = cycle % 2 == 1;
        SCOPED_TRACE(testing::Message() << "cycle " << cycle
                                        << (byEscape ? ", back by Escape" : ", back by the button"));
        // A click into the picture, as the user does between times, then
        // the bar's button.
        const QRect program = ProgramPlace();
        ASSERT_FALSE(program.isEmpty()) << "the program's window is not shown inside the host";
        ASSERT_TRUE(m_user->Do(User::Click(Within(program, 0.6, 0.2)) + User::Click(FullScreenButton(program))))
            << m_user->Why().toStdString();
        ASSERT_TRUE(WaitDesktop(IsFullScreen)) << "not full screen:\n" << Desktop(*m_x).Describe().toStdString();

        QStringList back = User::Click(Within(screen, 0.3, 0.25));
        if (cycle % 5 == 0) {
            // The window fills the grid, and the grid comes back.
            back += User::Click(Within(screen, 0.3, 0.25), 2);
            back += User::Click(Within(screen, 0.5, 0.4), 2);
        }
        if (byEscape) {
            ASSERT_TRUE(m_user->Do(back)) << m_user->Why().toStdString();
            ASSERT_TRUE(WaitDesktop([this](const Desktop &) { return HasFocusInFullScreen(); }))
                << "a click into the full-screen picture leaves the keyboard focus elsewhere";
            back = User::Key("Escape");
        } else {
            back += User::Click(FullScreenButton(screen));
        }
        ASSERT_TRUE(m_user->Do(back)) << m_user->Why().toStdString();
        ASSERT_TRUE(WaitDesktop(IsBackInside)) << "not back inside:\n" << Desktop(*m_x).Describe().toStdString();
        ASSERT_TRUE(m_x->ManagerCaughtUp(kAnswerMs)) << "openbox does not frame a new window";
        const Desktop after(*m_x);
        ASSERT_TRUE(IsBackInside(after)) << "the manager took the play area out again:\n"
                                         << after.Describe().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnTheDesktop, ::testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
                         });

} // namespace
