// The main window's pop-ups where the host has the window: embedded in
// another program's window (reparented into it, as the host control does)
// on a desktop under openbox, the host then moved away from the screen's
// corner without a word to the program. The settings dialog, the PTZ panel,
// the day picker and the tip of a setting the file refused stand by the
// window and the bar that opened them as the X server places those, not
// where Qt last heard the window was. A picture
// of the screen with each is written beside the test (screenshots/).
#include "CMainWindow.h"

#include "CComplexCalendarTimePopup.h"
#include "CMainToolBar.h"
#include "CPtz.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "MainWindowTestBase.h"
#include "ShowPopupTip.h"
#include "brantel/BrantelResource.h"
#include "brantel/CDialogWithBottom.h"
#include "suite/testing/ForeignXHost.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestAppFolder.h"
#include "suite/testing/WindowManagerRun.h"
#include "wmrelease/CWmRelease.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {

// A manager's frame may shift a window it decorates by its border and title.
constexpr int kFrameAllowance = 30;
// Bars place their pop-ups a few pixels off the button or bar.
constexpr int kPopupGap = 20;

::testing::AssertionResult Described(bool ok, const char *how, const QRect &popup, const QRect &anchor)
{
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not " << how << ": pop-up at " << popup.x() << "," << popup.y() << " "
                                         << popup.width() << "x" << popup.height() << ", by " << anchor.x() << ","
                                         << anchor.y() << " " << anchor.width() << "x" << anchor.height();
}

// `popup` stands above `anchor`, close to it, and overlaps it sideways.
::testing::AssertionResult StandsAbove(const QRect &popup, const QRect &anchor)
{
    const int gap = anchor.top() - popup.bottom();
    return Described(gap >= 0 && gap <= kPopupGap && popup.right() >= anchor.left() && popup.left() <= anchor.right(),
                     "above", popup, anchor);
}

::testing::AssertionResult CentredOver(const QRect &popup, const QRect &window)
{
    return Described((popup.center() - window.center()).manhattanLength() <= kFrameAllowance, "centred over", popup,
                     window);
}

// Where each pop-up stands, as the X server places the window's widgets.
struct Place {
    QRect window; // the main window
    QRect button; // the button that opened it
    QRect bar;    // the bar the button is on
};

struct PopupCase {
    const char *name;
    int mode; // the play mode whose bar has the button
    const char *button;
    // What the user did at the button (null: a click).
    std::function<void(QToolButton &)> act;
    std::function<QWidget *(CMainWindow &)> popup;
    std::function<::testing::AssertionResult(const QRect &shown, const Place &place)> placed;
};

void PrintTo(const PopupCase &c, std::ostream *out)
{
    *out << c.name;
}

QWidget *OpenSettings(CMainWindow &window)
{
    for (auto *dialog : window.findChildren<Brantel::CDialogWithBottom *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

QWidget *ShownTip(CMainWindow &)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("CGarrowTip") && widget->isVisible())
            return widget;
    return nullptr;
}

const PopupCase kCases[] = {
    {"settings-dialog", 0, "tBtn_Setting", nullptr, OpenSettings,
     [](const QRect &shown, const Place &place) { return CentredOver(shown, place.window); }},
    {"ptz-panel", 0, "tBtn_Ptz", nullptr, [](CMainWindow &w) -> QWidget * { return w.MainToolBar()->PtzPanel(); },
     [](const QRect &shown, const Place &place) { return StandsAbove(shown, place.button); }},
    {"day-picker", 1, "tBtn_ShowDate", nullptr,
     [](CMainWindow &w) -> QWidget * { return w.PlaybackToolBar()->CalendarPopup(); },
     [](const QRect &shown, const Place &place) { return StandsAbove(shown, place.bar); }},
    // A layout the settings file refused: said over the button it was chosen at.
    {"setting-not-saved-tip", 0, "tBtn_ChgLayout",
     [](QToolButton &button) {
         SettingRefusalAt (&button)({win32::ProfileRefusalKind::Failed, "Vorla.ini", "refused"});
     },
     ShownTip, [](const QRect &shown, const Place &place) { return CentredOver(shown, place.button); }},
};

class PopupsOfAnEmbeddedWindow : public CMainWindowTestBase, public ::testing::WithParamInterface<PopupCase> {
protected:
    static void SetUpTestSuite() { s_wm.Start(suite::WindowManagerRun::Openbox()); }
    static void TearDownTestSuite() { s_wm.Stop(); }
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(s_wm.WaitManaging(&why)) << why.toStdString();
        CMainWindowTestBase::SetUp();
    }

    static suite::WindowManagerRun s_wm;
};
suite::WindowManagerRun PopupsOfAnEmbeddedWindow::s_wm;

TEST_P(PopupsOfAnEmbeddedWindow, StandsByTheWindowWhereTheHostHasIt)
{
    const PopupCase &c = GetParam();
    suite::ForeignXHost host(QRect(0, 0, 900, 640));
    ASSERT_TRUE(host.IsValid());
    W().resize(880, 620);
    const WId program = W().winId();
    // Taken in as the host control takes it: withdrawn from the manager
    // first (the fixture showed it as a window of its own).
    W().hide();
    CWmRelease manager;
    ASSERT_TRUE(suite::SpinUntil([&] { return manager.Check(uint32_t(program)) == CWmRelease::EState::Free; }));
    host.Embed(program, QPoint(10, 10));
    ASSERT_TRUE(suite::SpinUntil([&] { return host.Holds(program); }));
    W().show();
    ASSERT_TRUE(suite::SpinUntil([&] { return host.IsViewable(program); }));
    // Sized by the host once placed: the program learns where it is then.
    for (const QSize size : {QSize(881, 620), QSize(880, 620)}) {
        host.Resize(program, size);
        ASSERT_TRUE(suite::SpinUntil([&] {
            return W().size() == size && W().mapToGlobal(QPoint()) == host.OriginOf(program);
        })) << "the program does not learn where it is";
    }
    // Then the host moves away from the corner, and the program is not told.
    const QPoint target = host.OriginOf(program).x() > 500 ? QPoint(350, 220) : QPoint(550, 250);
    host.MoveTo(target);
    ASSERT_TRUE(suite::SpinUntil([&] {
        const QPoint frame = host.OriginOf(program) - target; // the frame's border and title, the window's place
        return frame.x() >= 0 && frame.y() >= 0 && frame.manhattanLength() <= 2 * kFrameAllowance;
    })) << "openbox does not move the host";
    QCoreApplication::processEvents();
    ASSERT_NE(W().mapToGlobal(QPoint()), host.OriginOf(program)) << "the program was told where it is";

    W().webChangeMode(c.mode);
    auto *bar = c.mode == 0 ? static_cast<QWidget *>(W().MainToolBar()) : W().PlaybackToolBar();
    auto *button = bar ? bar->findChild<QToolButton *>(c.button) : nullptr;
    ASSERT_NE(button, nullptr);
    // The bars stand below the grid once laid out.
    ASSERT_TRUE(suite::SpinUntil(
        [&] { return host.ScreenRect(*button).top() > host.ScreenRect(W()).center().y() && bar->isVisible(); }));
    if (c.act)
        c.act(*button);
    else
        button->click();
    ASSERT_TRUE(suite::SpinUntil([&] { return c.popup(W()) && c.popup(W())->isVisible(); })) << "not opened";
    QWidget *popup = c.popup(W());
    // Where the X server has it once shown (a manager places what it frames).
    ASSERT_TRUE(suite::SpinUntil([&] { return popup->windowHandle() && popup->windowHandle()->isExposed(); }));
    EXPECT_TRUE(c.placed(host.ScreenRect(*popup),
                         Place{host.ScreenRect(W()), host.ScreenRect(*button), host.ScreenRect(*bar)}));

    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        dir + QStringLiteral("/popup-over-moved-host-%1.png").arg(c.name)));
    popup->hide();
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupsOfAnEmbeddedWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PopupCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

} // namespace

int main(int argc, char **argv)
{
    // The settings file is the run's own.
    suite::TestAppFolder<CPublicConfig> appDir;
    QApplication app(argc, argv);
    // The program's own look, as its start sets it.
    QString skin;
    Brantel::InitResource(qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/rcc/guiresourceDark.rcc"), skin,
                          false);
    app.setStyleSheet(skin);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
