// The program's dialogs stay above the host that embeds its window, on a
// desktop under openbox: the main window in process, reparented into
// another program's window (as the host control takes it in), in playback
// with a channel of the simulated cloud playing. The user's clicks go
// through the X server as a mouse sends them (xdotool); what stands above
// what is read from the X server's stacking of the top-level windows (the
// manager's frames), the window with the keyboard from the manager's
// _NET_ACTIVE_WINDOW. A click on the host's title bar leaves each dialog
// above the host; a second press of what opened one brings it to the front
// and gives it the keyboard; one shown again after the host moved stays
// above it too. A picture of the screen after the click on the host is
// written beside the test (screenshots/).
#include "CMainWindow.h"

#include "CMultiPlayWndManger.h"
#include "CPublicConfig.h"
#include "CSinglePlayWnd.h"
#include "CplaybackToolBar.h"
#include "SimulatedPlayback.h"
#include "brantel/BrantelResource.h"
#include "brantel/CDialogWithBottom.h"
#include "suite/testing/ForeignXHost.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/WindowManagerRun.h"
#include "suite/testing/RowName.h"
#include "win32/Process.h"
#include "win32/Profile.h"
#include "wmrelease/CWmRelease.h"
#include "suite/XcbReply.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A look at a manager that is still starting: a window it has not framed
// within this is mapped again as a new one.
constexpr int kStartingManagerMs = 500;

std::string Hex(uint64_t id)
{
    return "0x" + QString::number(id, 16).toStdString();
}

using suite::Reply;
using suite::XcbReply;

// The test's own look at the X server, apart from Qt's connection and the
// program's.
class XLook {
public:
    XLook() : m_c(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        if (xcb_connection_has_error(m_c.get()))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c.get())).data->root;
        m_active = Atom("_NET_ACTIVE_WINDOW");
        m_extents = Atom("_NET_FRAME_EXTENTS");
    }
    bool Ok() const { return m_root != 0; }

    // The top-level window (a manager's frame) that holds `window`.
    xcb_window_t TopLevelOf(xcb_window_t window) const
    {
        for (int depth = 0; depth < 32; ++depth) {
            auto tree = Reply(xcb_query_tree_reply(m_c.get(), xcb_query_tree(m_c.get(), window), nullptr));
            if (!tree)
                return 0;
            if (tree->parent == m_root)
                return window;
            window = tree->parent;
        }
        return 0;
    }
    // Where the server stacks the top-level windows of `windows` (0 the
    // lowest), from one look; -1 for one not on the screen.
    std::vector<int> StackPlaces(const std::vector<xcb_window_t> &windows) const
    {
        std::vector<int> places;
        auto tree = Reply(xcb_query_tree_reply(m_c.get(), xcb_query_tree(m_c.get(), m_root), nullptr));
        for (xcb_window_t window : windows) {
            const xcb_window_t top = TopLevelOf(window);
            int place = -1;
            const xcb_window_t *children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
            for (int i = 0; top && children && i < xcb_query_tree_children_length(tree.get()); ++i)
                if (children[i] == top)
                    place = i;
            places.push_back(place);
        }
        return places;
    }
    ::testing::AssertionResult StandsAbove(xcb_window_t window, xcb_window_t below) const
    {
        const std::vector<int> places = StackPlaces({window, below});
        if (places[0] >= 0 && places[1] >= 0 && places[0] > places[1])
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the dialog's frame is stacked at " << places[0] << ", the host's at " << places[1]
               << " (WM_TRANSIENT_FOR of the dialog: " << Hex(TransientFor(window)) << ", the host " << Hex(below)
               << ")";
    }
    xcb_window_t Active() const { return WindowProperty(m_root, m_active); }
    xcb_window_t TransientFor(xcb_window_t window) const { return WindowProperty(window, XCB_ATOM_WM_TRANSIENT_FOR); }
    // The height of the title bar the manager put above `window`.
    int TitleHeight(xcb_window_t window) const
    {
        auto p = Reply(xcb_get_property_reply(
            m_c.get(), xcb_get_property(m_c.get(), 0, window, m_extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (!p || xcb_get_property_value_length(p.get()) != 16)
            return 0;
        return int(static_cast<const uint32_t *>(xcb_get_property_value(p.get()))[2]);
    }
    // The manager has dealt with all that came before once it has framed a
    // window mapped now (it takes the server's notices in order). The window
    // takes no keyboard, so the manager gives it none and none back after.
    bool ManagerCaughtUp(int boundMs = 10000) const
    {
        xcb_connection_t *c = m_c.get();
        const xcb_window_t probe = xcb_generate_id(c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const uint32_t noInput[9] = {1 /* InputHint */, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, noInput);
        xcb_map_window(c, probe);
        xcb_flush(c);
        const bool framed = suite::SpinUntil([&] { return TopLevelOf(probe) != probe; }, boundMs);
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        return framed;
    }

private:
    xcb_atom_t Atom(const char *name) const
    {
        auto reply = Reply(xcb_intern_atom_reply(
            m_c.get(), xcb_intern_atom(m_c.get(), 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    xcb_window_t WindowProperty(xcb_window_t window, xcb_atom_t property) const
    {
        auto p = Reply(xcb_get_property_reply(
            m_c.get(), xcb_get_property(m_c.get(), 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!p || xcb_get_property_value_length(p.get()) != 4)
            return 0;
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(p.get()));
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_c;
    xcb_window_t m_root = 0;
    xcb_atom_t m_active = XCB_ATOM_NONE;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
};

// The user's mouse, through the X server (the X test extension).
::testing::AssertionResult Mouse(const QPoint &at, int button = 1)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                           QString::number(at.y()), QStringLiteral("click"), QString::number(button)});
    if (tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xdotool (bash scripts/setup.sh installs it): "
                                         << tool.errorString().toStdString() << " "
                                         << tool.readAllStandardError().toStdString();
}

enum class Opened {
    Gear,          // the playback bar's settings button
    WindowMenu,    // "下载录像" of the playing window's right-click menu
    SoundQuestion, // the start-up question, asked in a local loop
    StopQuestion,  // the message box before a download is stopped, likewise
};

struct DialogCase {
    const char *name;
    Opened opened;
};

void PrintTo(const DialogCase &c, std::ostream *out)
{
    *out << c.name;
}

const DialogCase kCases[] = {
    {"settings-dialog", Opened::Gear},
    {"download-range-dialog", Opened::WindowMenu},
    {"start-up-sound-question", Opened::SoundQuestion},
    {"stop-download-message-box", Opened::StopQuestion},
};

class DialogsOfAnEmbeddedWindow : public ::testing::TestWithParam<DialogCase> {
protected:
    static void SetUpTestSuite() { s_wm.Start(suite::WindowManagerRun::Openbox()); }
    static void TearDownTestSuite() { s_wm.Stop(); }
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(s_wm.WaitManaging(&why)) << why.toStdString();
        ASSERT_TRUE(m_x.Ok());
        // A manager just started names itself before it frames what is
        // mapped: the host is mapped once it frames new windows.
        ASSERT_TRUE(suite::SpinUntil([this] { return m_x.ManagerCaughtUp(kStartingManagerMs); }))
            << "openbox frames no new window";
        m_host = std::make_unique<suite::ForeignXHost>(QRect(40, 40, 980, 660));
        ASSERT_TRUE(m_host->IsValid());
        CWmRelease manager;
        ASSERT_TRUE(suite::SpinUntil([&] {
            return manager.Check(Host().Window()) == CWmRelease::EState::Managed && TitleHeight() > 0;
        })) << "openbox does not frame the host";
        ASSERT_NO_FATAL_FAILURE(OpenProgramInTheHost());
    }
    void TearDown() override
    {
        CMainWindow::SetSoundDialogHookForTest(nullptr);
        CMainWindow::SetStopQuestionHookForTest(nullptr);
        m_window.reset();
        m_host.reset();
        // The next start asks no question.
        CPublicConfig::GetInstance()->WriteValue("Ability", "openSound", "1");
        CPublicConfig::GetInstance()->FlushPendingWrites();
    }

    CMainWindow &W() { return *m_window; }
    suite::ForeignXHost &Host() { return *m_host; }
    int TitleHeight() const { return m_x.TitleHeight(m_host->Window()); }

    // The program's window in the host's as the host control takes it in,
    // in playback with the simulated cloud's channel playing in window 0.
    void OpenProgramInTheHost()
    {
        m_window = std::make_unique<CMainWindow>();
        W().InitMainWindow();
        W().webInitParam(simulated::InitArguments());
        W().SlotCreatedFinshed();
        W().resize(960, 640);
        const WId program = W().winId();
        W().hide();
        CWmRelease manager;
        ASSERT_TRUE(suite::SpinUntil([&] { return manager.Check(uint32_t(program)) == CWmRelease::EState::Free; }));
        Host().Embed(program, QPoint(10, 10));
        ASSERT_TRUE(suite::SpinUntil([&] { return Host().Holds(program); }));
        W().show();
        ASSERT_TRUE(suite::SpinUntil([&] { return Host().IsViewable(program); }));
        W().webChangeMode(1);
        const simulated::Channel &channel = simulated::kEncryptedChannel;
        const QDate day = simulated::RecordedDay(channel);
        ASSERT_TRUE(day.isValid()) << "no recorded day of the channel";
        ASSERT_EQ(simulated::StartPlayback(W(), channel, day), 0) << "the channel did not play in window 0";
        m_gear = W().PlaybackToolBar() ? W().PlaybackToolBar()->findChild<QToolButton *>("tBtn_Setting") : nullptr;
        ASSERT_NE(m_gear, nullptr);
        // The bar stands below the grid once laid out.
        ASSERT_TRUE(suite::SpinUntil([&] {
            return m_gear->isVisible() && Host().ScreenRect(*m_gear).top() > Host().ScreenRect(W()).center().y();
        }));
    }

    // ---- What the user does ----

    ::testing::AssertionResult ClickHostsTitle()
    {
        const QPoint client = Host().OriginOf(Host().Window());
        return Mouse(client + QPoint(300, -TitleHeight() / 2));
    }
    ::testing::AssertionResult PressGear() { return Mouse(Host().ScreenRect(*m_gear).center()); }
    // The right-click menu of window 0, then its item "下载录像".
    ::testing::AssertionResult ChooseDownloadInTheMenu()
    {
        CSinglePlayWnd *wnd = W().Grid()->Wnd(0);
        if (!wnd)
            return ::testing::AssertionFailure() << "no window 0";
        const auto rightClick = Mouse(UncoveredPointOf(*wnd), 3);
        if (!rightClick)
            return rightClick;
        QAction *item = nullptr;
        QMenu *menu = nullptr;
        const auto itemShown = [&] {
            menu = W().Grid()->CurrentMenu();
            item = nullptr;
            if (!menu || !menu->isVisible() || !menu->windowHandle() || !menu->windowHandle()->isExposed())
                return false;
            for (QAction *action : menu->actions())
                if (action->text() == QStringLiteral("下载录像"))
                    item = action;
            return item != nullptr;
        };
        if (!suite::SpinUntil(itemShown))
            return ::testing::AssertionFailure() << "no menu with \"下载录像\"";
        // The press reaches the window and its picture: each asks for a
        // menu, and the later one takes the first one's place.
        W().WaitRightClickTasks();
        QCoreApplication::processEvents();
        if (!suite::SpinUntil(itemShown))
            return ::testing::AssertionFailure() << "the menu went";
        return Mouse(Host().ToScreen(menu->winId(), menu->actionGeometry(item).center()));
    }
    // A point well inside `widget` that no dialog of the program covers.
    QPoint UncoveredPointOf(const QWidget &widget)
    {
        const QRect area = Host().ScreenRect(widget);
        for (const QPointF f : {QPointF(0.5, 0.5), QPointF(0.12, 0.3), QPointF(0.12, 0.85), QPointF(0.88, 0.3)}) {
            const QPoint at(area.x() + int(area.width() * f.x()), area.y() + int(area.height() * f.y()));
            bool covered = false;
            for (QWidget *top : QApplication::topLevelWidgets())
                covered |=
                    top->isVisible() && top != &W() && Host().ScreenRect(*top).adjusted(-8, -8, 8, 8).contains(at);
            if (!covered)
                return at;
        }
        return area.center();
    }
    ::testing::AssertionResult OpenAgain(Opened opened)
    {
        return opened == Opened::Gear ? PressGear() : ChooseDownloadInTheMenu();
    }
    QWidget *ShownDialog(const QString &title)
    {
        for (auto *dialog : W().findChildren<Brantel::CDialogWithBottom *>())
            if (dialog->isVisible() && dialog->Title() == title)
                return dialog;
        return nullptr;
    }
    // The dialog opened by the user, shown and framed by the manager.
    QWidget *AwaitDialog(Opened opened)
    {
        const QString title = opened == Opened::Gear ? QStringLiteral("设置") : QStringLiteral("下载录像");
        QWidget *dialog = nullptr;
        suite::SpinUntil([&] {
            dialog = ShownDialog(title);
            return dialog && IsFramed(*dialog);
        });
        return dialog && IsFramed(*dialog) ? dialog : nullptr;
    }
    bool IsFramed(const QWidget &dialog) const
    {
        return dialog.windowHandle() && dialog.windowHandle()->isExposed() &&
               m_x.TopLevelOf(xcb_window_t(dialog.winId())) != xcb_window_t(dialog.winId());
    }
    bool IsActive(const QWidget &dialog) const { return m_x.Active() == xcb_window_t(dialog.winId()); }

    // ---- What the user sees ----

    // After a click on the host's title bar: the host has the keyboard (or a
    // modal question of the program has taken it) and the dialog still
    // stands above the host.
    void ExpectAboveAfterAClickOnTheHost(QWidget &dialog, bool modal, const char *shot)
    {
        const xcb_window_t host = Host().Window();
        ASSERT_TRUE(ClickHostsTitle());
        ASSERT_TRUE(suite::SpinUntil([&] { return m_x.Active() == host || IsActive(dialog); }))
            << "the click did not reach the host's frame";
        ASSERT_TRUE(m_x.ManagerCaughtUp());
        EXPECT_TRUE(m_x.StandsAbove(xcb_window_t(dialog.winId()), host)) << "after a click on the host";
        if (modal) {
            EXPECT_TRUE(IsActive(dialog))
                << "the host took the keyboard from the program's open question (active: " << Hex(m_x.Active())
                << ", the question " << Hex(dialog.winId()) << ")";
        }
        Screenshot(shot);
    }
    // After a second press of what opened it: to the front, with the keyboard.
    void ExpectInFrontAfterASecondPress(QWidget &dialog, Opened opened)
    {
        ASSERT_TRUE(OpenAgain(opened));
        EXPECT_TRUE(suite::SpinUntil([&] { return IsActive(dialog); }))
            << "the open dialog was not given the keyboard (active: " << Hex(m_x.Active()) << ")";
        ASSERT_TRUE(m_x.ManagerCaughtUp());
        EXPECT_TRUE(m_x.StandsAbove(xcb_window_t(dialog.winId()), Host().Window())) << "after a second press";
    }
    void Screenshot(const char *name)
    {
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            dir + QStringLiteral("/%1.png").arg(QString::fromLatin1(name))));
    }

    // The question the program asks in a local loop: `check` runs inside
    // that loop once it is shown; the question is then answered "no".
    template <typename Dialog>
    void InsideTheQuestion(const std::function<void(std::function<void(Dialog *)>)> &setHook,
                           const std::function<void()> &ask, const std::function<void(Dialog &)> &answer,
                           const std::function<void(QWidget &)> &check)
    {
        bool asked = false;
        setHook([&](Dialog *dialog) {
            asked = true;
            QTimer::singleShot(0, dialog, [&, dialog] {
                if (suite::SpinUntil([&] { return IsFramed(*dialog); })) {
                    check(*dialog);
                } else {
                    ADD_FAILURE() << "the question is not shown";
                }
                answer(*dialog);
            });
        });
        ask();
        setHook(nullptr);
        EXPECT_TRUE(asked) << "not asked";
    }

    static suite::WindowManagerRun s_wm;
    XLook m_x;
    std::unique_ptr<suite::ForeignXHost> m_host;
    std::unique_ptr<CMainWindow> m_window;
    QToolButton *m_gear = nullptr;
};
suite::WindowManagerRun DialogsOfAnEmbeddedWindow::s_wm;

TEST_P(DialogsOfAnEmbeddedWindow, StaysAboveTheHostAndComesToTheFrontWhenAskedAgain)
{
    const DialogCase &c = GetParam();
    const std::string shot = std::string("dialog-above-host-") + c.name;
    switch (c.opened) {
    case Opened::Gear:
    case Opened::WindowMenu: {
        ASSERT_TRUE(c.opened == Opened::Gear ? PressGear() : ChooseDownloadInTheMenu());
        QWidget *dialog = AwaitDialog(c.opened);
        ASSERT_NE(dialog, nullptr) << "not opened";
        ASSERT_NO_FATAL_FAILURE(ExpectAboveAfterAClickOnTheHost(*dialog, false, shot.c_str()));
        ASSERT_NO_FATAL_FAILURE(ExpectInFrontAfterASecondPress(*dialog, c.opened));
        // Closed, the host moved, opened again: above it again.
        dialog->hide();
        const QPoint from = Host().OriginOf(Host().Window());
        Host().MoveTo(from.x() > 300 ? QPoint(60, 50) : QPoint(420, 260));
        ASSERT_TRUE(suite::SpinUntil([&] { return Host().OriginOf(Host().Window()) != from; }));
        ASSERT_TRUE(OpenAgain(c.opened));
        ASSERT_EQ(AwaitDialog(c.opened), dialog) << "not opened again";
        ASSERT_NO_FATAL_FAILURE(ExpectAboveAfterAClickOnTheHost(*dialog, false, (shot + "-moved").c_str()));
        break;
    }
    case Opened::SoundQuestion:
        CPublicConfig::GetInstance()->FlushPendingWrites();
        ASSERT_TRUE(win32::WritePrivateProfileString(
            "Ability", "openSound", nullptr, CPublicConfig::GetInstance()->GetConfigFilePath().toUtf8().constData()));
        InsideTheQuestion<QDialog>(
            &CMainWindow::SetSoundDialogHookForTest, [this] { W().ShowOpenSoundDialog(); },
            [](QDialog &question) { question.reject(); },
            [&](QWidget &question) { ExpectAboveAfterAClickOnTheHost(question, true, shot.c_str()); });
        break;
    case Opened::StopQuestion:
        InsideTheQuestion<QMessageBox>(
            &CMainWindow::SetStopQuestionHookForTest, [this] { W().ConfirmStopDownload(); },
            [](QMessageBox &box) { box.button(QMessageBox::Cancel)->click(); },
            [&](QWidget &box) { ExpectAboveAfterAClickOnTheHost(box, true, shot.c_str()); });
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogsOfAnEmbeddedWindow, ::testing::ValuesIn(kCases), suite::RowName<DialogCase>);

} // namespace

int main(int argc, char **argv)
{
    // The settings file is the run's own.
    QTemporaryDir appDir;
    win32::SetAppDirForTest(appDir.path().toStdString());
    win32::WritePrivateProfileString("Ability", "openSound", "1", (appDir.path() + "/Vorla.ini").toUtf8().constData());
    QApplication app(argc, argv);
    // The program's own look, as its start sets it.
    QString skin;
    Brantel::InitResource(qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/rcc/guiresourceDark.rcc"), skin,
                          false);
    app.setStyleSheet(skin);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    CPublicConfig::GetInstance()->FinishPendingWrites(std::chrono::seconds(5));
    return rc;
}
