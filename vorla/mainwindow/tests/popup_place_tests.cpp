// The main window's pop-ups where the host has the window: embedded in
// another program's window (reparented into it, as the host control does)
// on a desktop under openbox, the host then moved away from the screen's
// corner without a word to the program. Every pop-up, dialog and tip the
// window places by itself stands by the window and the bar, button or mark
// that opened it as the X server places those, not where Qt last heard the
// window was: the settings, sound and download-range dialogs, the PTZ panel,
// the layout, ratio, speed and day pop-ups of the bars, the time line's mark
// list, the pop-ups of a play window's bar and the tips. A picture of the
// screen with each is written beside the test (screenshots/).
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CComplexCalendarTimePopup.h"
#include "CLayout.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CPtz.h"
#include "CPublicConfig.h"
#include "CRadioSelect.h"
#include "CSinglePlayWnd.h"
#include "CSubToolBar.h"
#include "CVideoParam.h"
#include "CVideoSetting.h"
#include "CVolumeDlg.h"
#include "CplaybackToolBar.h"
#include "MainWindowTestBase.h"
#include "QtDigZoomInTip.h"
#include "QtPlayBackScale.h"
#include "ShowPopupTip.h"
#include "brantel/BrantelResource.h"
#include "brantel/CDialogWithBottom.h"
#include "brantel/CPopoverDialog.h"
#include "suite/testing/ForeignXHost.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestAppFolder.h"
#include "suite/testing/WindowManagerRun.h"
#include "suite/testing/RowName.h"
#include "win32/Profile.h"
#include "wmrelease/CWmRelease.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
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

// What a pop-up is placed by: a part of a widget (a button, a mark) on a bar
// (or the window).
struct Anchor {
    QWidget *widget = nullptr;
    QRect local; // in `widget`; empty: all of it
    QWidget *bar = nullptr;
};

// Where each pop-up stands, as the X server places the window's widgets.
struct Place {
    QRect window; // the main window
    QRect button; // the anchor: the button or mark that opened it
    QRect bar;    // the bar the anchor is on
};

// Called with the pop-up once it is open (a modal dialog's own loop runs
// until it has returned).
using Shown = std::function<void(QWidget *)>;

struct PopupCase {
    const char *name;
    int mode; // the play mode the window is in
    // The anchor once it is laid out and shown; no widget before.
    std::function<Anchor(CMainWindow &)> anchor;
    std::function<void(CMainWindow &, const Anchor &, const Shown &)> open;
    std::function<::testing::AssertionResult(const QRect &shown, const Place &place)> placed;
};

void PrintTo(const PopupCase &c, std::ostream *out)
{
    *out << c.name;
}

// ---- Anchors ----

// A button of the main or the playback bar, once the bar stands below the
// grid.
std::function<Anchor(CMainWindow &)> OnBar(bool playback, const char *name)
{
    return [playback, name](CMainWindow &w) {
        QWidget *bar = playback ? static_cast<QWidget *>(w.PlaybackToolBar()) : w.MainToolBar();
        auto *button = bar ? bar->findChild<QToolButton *>(name) : nullptr;
        if (!button || !button->isVisible() || button->mapTo(&w, QPoint()).y() < w.height() / 2)
            return Anchor();
        return Anchor{button, {}, bar};
    };
}

// A button of the first play window's bar, the bar shown.
std::function<Anchor(CMainWindow &)> OnPlayWindowBar(const char *name)
{
    return [name](CMainWindow &w) {
        CSinglePlayWnd *wnd = w.Grid() ? w.Grid()->Wnd(0) : nullptr;
        if (!wnd || !wnd->isVisible())
            return Anchor();
        wnd->ShowBottomBar(true);
        CSubToolBar *bar = wnd->SubToolBar();
        auto *button = bar->findChild<QToolButton *>(name);
        if (!button || !button->isVisible() || !bar->isVisible())
            return Anchor();
        return Anchor{button, {}, bar};
    };
}

// The mark of an order at the time line's centre, once painted.
Anchor OrderMark(CMainWindow &w)
{
    CAnimationProgressBar *line = w.TimeBar();
    if (!line || !line->isVisible())
        return Anchor();
    if (line->PosGroups().empty()) {
        stPosOrderInfo order;
        order.rowKey = QStringLiteral("row-1");
        order.tradeNo = QStringLiteral("NO20240515000001");
        order.posResultId = QStringLiteral("P1");
        order.dateTime = QString::number(line->CurrentTime().toSecsSinceEpoch() * 1000);
        line->SetPosOrders({order});
        line->repaint();
    }
    if (line->PosGroups().empty())
        return Anchor();
    return Anchor{line, line->PosGroups().at(0).rect, line};
}

Anchor TheWindow(CMainWindow &w)
{
    return Anchor{&w, {}, &w};
}

// ---- Ways to open ----

// `act` at the anchor, then `popup` once it is shown; hidden after.
std::function<void(CMainWindow &, const Anchor &, const Shown &)>
Opens(std::function<void(CMainWindow &, const Anchor &)> act, std::function<QWidget *(CMainWindow &)> popup)
{
    return [act, popup](CMainWindow &w, const Anchor &anchor, const Shown &shown) {
        act(w, anchor);
        if (!suite::SpinUntil([&] { return popup(w) && popup(w)->isVisible(); }))
            return;
        QWidget *open = popup(w);
        shown(open);
        open->hide();
    };
}

void Click(CMainWindow &, const Anchor &anchor)
{
    static_cast<QToolButton *>(anchor.widget)->click();
}

// The pointer in the middle of the anchor.
void Hover(CMainWindow &, const Anchor &anchor)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(anchor.widget, &enter);
    const QPoint at = anchor.local.center();
    QMouseEvent move(QEvent::MouseMove, at, anchor.widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(anchor.widget, &move);
    anchor.widget->repaint();
}

// The question "sound on by default?" of a first start, answered "later"
// (closed) once looked at.
void AskSound(CMainWindow &w, const Anchor &, const Shown &shown)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    config->FlushPendingWrites();
    win32::WritePrivateProfileString("Ability", "openSound", nullptr,
                                     config->GetConfigFilePath().toStdString().c_str());
    CMainWindow::SetSoundDialogHookForTest([&shown](QDialog *dialog) {
        QTimer::singleShot(0, dialog, [&shown, dialog] {
            shown(dialog);
            dialog->reject();
        });
    });
    w.ShowOpenSoundDialog();
    CMainWindow::SetSoundDialogHookForTest(nullptr);
}

// ---- The pop-ups ----

QWidget *DialogTitled(CMainWindow &window, const QString &title)
{
    for (auto *dialog : window.findChildren<Brantel::CDialogWithBottom *>())
        if (dialog->isVisible() && (title.isEmpty() || dialog->Title() == title))
            return dialog;
    return nullptr;
}

QWidget *OpenSettings(CMainWindow &window)
{
    return DialogTitled(window, QString());
}

QWidget *ShownTip(CMainWindow &)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("CGarrowTip") && widget->isVisible())
            return widget;
    return nullptr;
}

CSubToolBar *PlayWindowBar(CMainWindow &w)
{
    return w.Grid()->Wnd(0)->SubToolBar();
}

::testing::AssertionResult AboveTheButton(const QRect &shown, const Place &place)
{
    return StandsAbove(shown, place.button);
}
::testing::AssertionResult AboveTheBar(const QRect &shown, const Place &place)
{
    return StandsAbove(shown, place.bar);
}
::testing::AssertionResult OverTheWindow(const QRect &shown, const Place &place)
{
    return CentredOver(shown, place.window);
}

const PopupCase kCases[] = {
    {"settings-dialog", 0, OnBar(false, "tBtn_Setting"), Opens(Click, OpenSettings), OverTheWindow},
    {"sound-question", 0, TheWindow, AskSound, OverTheWindow},
    {"download-range-dialog", 1, TheWindow,
     Opens([](CMainWindow &w, const Anchor &) { w.OnMenuStartDownload(0); },
           [](CMainWindow &w) { return DialogTitled(w, QStringLiteral("下载录像")); }),
     OverTheWindow},
    {"ptz-panel", 0, OnBar(false, "tBtn_Ptz"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return w.MainToolBar()->PtzPanel(); }), AboveTheButton},
    {"live-layout-popup", 0, OnBar(false, "tBtn_ChgLayout"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return w.MainToolBar()->LayoutPopup(); }), AboveTheBar},
    {"live-ratio-popup", 0, OnBar(false, "tBtn_Ratio"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return w.MainToolBar()->RatioPopup(); }), AboveTheButton},
    {"day-picker", 1, OnBar(true, "tBtn_ShowDate"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return w.PlaybackToolBar()->CalendarPopup(); }), AboveTheBar},
    {"playback-layout-popup", 1, OnBar(true, "tBtn_ChgLayout"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return w.PlaybackToolBar()->LayoutPopup(); }), AboveTheBar},
    {"playback-ratio-popup", 1, OnBar(true, "tBtn_Ratio"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return w.PlaybackToolBar()->RatioPopup(); }), AboveTheButton},
    {"speed-popup", 1, OnBar(true, "tBtn_PBScale"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return w.PlaybackToolBar()->SpeedPopup(); }), AboveTheButton},
    {"time-line-mark", 1, OrderMark,
     Opens(Hover, [](CMainWindow &w) -> QWidget * { return w.TimeBar()->PopoverDialog(); }), AboveTheButton},
    {"play-window-volume", 0, OnPlayWindowBar("tBtn_sub_sound"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return PlayWindowBar(w)->VolumePopup(); }), AboveTheButton},
    {"play-window-quality", 0, OnPlayWindowBar("tBtn_sub_videoLevel"),
     Opens(
         [](CMainWindow &w, const Anchor &) {
             PlayWindowBar(w)->SetQualityList({});
             w.Grid()->Wnd(0)->ShowQualityPopup();
         },
         [](CMainWindow &w) -> QWidget * { return PlayWindowBar(w)->QualityPopup(); }),
     AboveTheButton},
    {"play-window-picture-settings", 0, OnPlayWindowBar("tBtn_sub_videoParam"),
     Opens([](CMainWindow &w, const Anchor &) { w.Grid()->Wnd(0)->ToggleVideoParamPopup(); },
           [](CMainWindow &w) -> QWidget * { return PlayWindowBar(w)->VideoParamPopup(); }),
     AboveTheBar},
    {"play-window-zoom-tip", 0, OnPlayWindowBar("tBtn_sub_fangda"),
     Opens(Click, [](CMainWindow &w) -> QWidget * { return PlayWindowBar(w)->ZoomTip(); }), AboveTheBar},
    // A tip of the window: above its middle.
    {"tip", 0, TheWindow,
     Opens([](CMainWindow &, const Anchor &) { ShowPopupTip(QStringLiteral("抓图成功，已保存到本地"), 3000); },
           ShownTip),
     [](const QRect &shown, const Place &place) { return CentredOver(shown, place.window.translated(0, -80)); }},
    // A layout the settings file refused: said over the button it was chosen at.
    {"setting-not-saved-tip", 0, OnBar(false, "tBtn_ChgLayout"),
     Opens(
         [](CMainWindow &, const Anchor &at) {
             SettingRefusalAt(at.widget)({win32::ProfileRefusalKind::Failed, "Vorla.ini", "refused"});
         },
         ShownTip),
     [](const QRect &shown, const Place &place) { return CentredOver(shown, place.button); }},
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
    // first (the fixture showed it as a window of its own). Once the manager
    // has framed it: a withdrawal before that might be followed by the frame.
    // A manager just started on a busy machine frames its first window late
    // (it reads its theme and fonts first).
    CWmRelease manager;
    ASSERT_TRUE(
        suite::SpinUntil([&] { return manager.Check(uint32_t(program)) == CWmRelease::EState::Managed; }, 60000))
        << "the manager does not frame the window";
    W().hide();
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
    Anchor anchor;
    ASSERT_TRUE(suite::SpinUntil([&] {
        anchor = c.anchor(W());
        return anchor.widget != nullptr;
    })) << "nothing to open it at";
    const QRect local = anchor.local.isEmpty() ? anchor.widget->rect() : anchor.local;
    const QWidget &top = *anchor.widget->window();
    const Place place{host.ScreenRect(W()),
                      QRect(host.ToScreen(top.winId(), anchor.widget->mapTo(&top, local.topLeft())), local.size()),
                      host.ScreenRect(*anchor.bar)};
    bool opened = false;
    c.open(W(), anchor, [&](QWidget *popup) {
        opened = true;
        // Where the X server has it once shown (a manager places what it frames).
        ASSERT_TRUE(suite::SpinUntil([&] { return popup->windowHandle() && popup->windowHandle()->isExposed(); }));
        EXPECT_TRUE(c.placed(host.ScreenRect(*popup), place));
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            dir + QStringLiteral("/popup-over-moved-host-%1.png").arg(c.name)));
    });
    EXPECT_TRUE(opened) << "not opened";
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupsOfAnEmbeddedWindow, ::testing::ValuesIn(kCases), suite::RowName<PopupCase>);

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
