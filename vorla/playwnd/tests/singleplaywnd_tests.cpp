// The single play window: construction, ratio fitting, pointer sequences,
// instant-replay codes, bottom bars, the recording indicator and the frame.
#include "CInstantToolBar.h"
#include "CPlayWidget.h"
#include "CSinglePlayWnd.h"
#include "CSubToolBar.h"
#include "PlaywndTestEnv.h"
#include "TalkTipWid.h"
#include "suite/testing/SpinUntil.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

std::vector<int> Kinds(const QSignalSpy &spy)
{
    std::vector<int> kinds;
    for (const QList<QVariant> &args : spy)
        kinds.push_back(int(args.at(1).value<SINGLEMOUSEEVENT>()));
    return kinds;
}

class SinglePlayWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wnd.resize(640, 400);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    }
    void Tick(int n)
    {
        for (int i = 0; i < n; ++i)
            QMetaObject::invokeMethod(&wnd, "SlotChangeRecordTime");
    }

    CSinglePlayWnd wnd{nullptr, 7};
};

TEST_F(SinglePlayWndTest, ConstructionBuildsTheFurnitureHidden)
{
    // Made on first use: a hover's bar and a clear do not use them.
    wnd.ShowBottomBar(true);
    wnd.ShowBottomBar(false);
    wnd.ClearForLiveStart();
    EXPECT_FALSE(wnd.HasInstantBar());
    EXPECT_FALSE(wnd.HasTalkStrip());
    ASSERT_NE(nullptr, wnd.TopBar());
    EXPECT_EQ(wnd.VoiceIcon()->parent(), wnd.TopBar());
    EXPECT_EQ(wnd.TitleLabel()->parent(), wnd.TopBar());
    EXPECT_EQ(wnd.StatusLabel()->parent(), wnd.TopBar());
    EXPECT_EQ(wnd.CloseButton()->parent(), wnd.TopBar());
    EXPECT_EQ(wnd.VoiceIcon()->size(), QSize(28, 27));
    EXPECT_EQ(wnd.StatusLabel()->text(), QStringLiteral("当前无播放"));
    EXPECT_EQ(wnd.TopBar()->geometry(), QRect(1, 1, 637, 28));
    EXPECT_FALSE(wnd.TopBar()->isVisible());
    EXPECT_FALSE(wnd.SubToolBar()->isVisible());
    EXPECT_FALSE(wnd.InstantBar()->isVisible());
    EXPECT_FALSE(wnd.TalkStrip()->isVisible());
    EXPECT_FALSE(wnd.WaitingLabel()->isVisible());
    EXPECT_EQ(wnd.Stack()->widget(0), wnd.VideoSurface());
    EXPECT_EQ(wnd.Stack()->widget(1), wnd.FishSurface());
    EXPECT_EQ(wnd.Stack()->currentIndex(), 0);
    // The waiting animation is a real GIF of several frames.
    EXPECT_TRUE(wnd.WaitingMovie()->isValid());
    EXPECT_GT(wnd.WaitingMovie()->frameCount(), 1);
    // Window ids: the video surface's is fetched once; the two differ.
    const HWND video = wnd.GetVideoHwnd();
    EXPECT_NE(video, HWND(0));
    EXPECT_EQ(video, wnd.GetVideoHwnd());
    EXPECT_NE(wnd.GetFishHwnd(), HWND(0));
    EXPECT_NE(wnd.GetFishHwnd(), video);
    // Fill: the stack inside the frame.
    EXPECT_EQ(wnd.Stack()->geometry(), QRect(1, 1, 638, 398));
}

// All windows show one waiting animation, decoded once: it runs while any
// window waits, whatever order they start and stop in, also when a waiting
// window is closed.
TEST_F(SinglePlayWndTest, WaitingAnimationIsSharedAndRunsWhileAnyWindowWaits)
{
    auto second = std::make_unique<CSinglePlayWnd>(nullptr, 1);
    CSinglePlayWnd third(nullptr, 2);
    CSinglePlayWnd *const wnds[] = {&wnd, second.get(), &third};
    QMovie *const movie = wnd.WaitingMovie();
    ASSERT_NE(movie, nullptr);
    for (CSinglePlayWnd *w : wnds)
        EXPECT_EQ(w->WaitingMovie(), movie);
    EXPECT_EQ(movie->cacheMode(), QMovie::CacheAll);
    EXPECT_EQ(movie->state(), QMovie::NotRunning);

    struct Step {
        int wnd; // -1: close the second window
        bool show;
        bool running;
    };
    const Step steps[] = {
        {0, true, true},   {1, true, true},   {0, false, true},   {0, false, true}, // hiding twice counts once
        {1, true, true},   {1, false, false}, {2, true, true},    {2, true, true},  // showing twice counts once
        {2, false, false}, {1, true, true},   {-1, false, false},                   // closed while waiting
        {0, true, true},   {2, true, true},   {0, false, true},   {2, false, false},
    };
    int row = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << row++);
        if (step.wnd < 0) {
            second.reset();
        } else {
            wnds[step.wnd]->ShowWaiting(step.show);
            EXPECT_EQ(wnds[step.wnd]->WaitingLabel()->isVisibleTo(wnds[step.wnd]), step.show);
        }
        EXPECT_EQ(movie->state(), step.running ? QMovie::Running : QMovie::NotRunning);
    }
}

TEST_F(SinglePlayWndTest, RatioFittingTable)
{
    struct Case {
        int kind, width, height;
        int heldBefore; // ratio kind set up first (0: none)
        QRect stack;
        int heldAfter;
    };
    // 640 x 400: r = 1.6.
    const Case cases[] = {
        {1, 0, 0, 0, QRect(1, 1, 638, 398), 1},
        {2, 0, 0, 0, QRect(55, 2, 529, 396), 2}, // cw = int(400 x 1.3333334) = 533
        {3, 0, 0, 0, QRect(2, 22, 636, 356), 3}, // ch = int(640 / 1.7777778f) = 360
        {4, 1, 1, 0, QRect(122, 2, 396, 396), 4},
        {4, 0, 5, 3, QRect(2, 22, 636, 356), 4}, // non-positive: geometry kept
        {0, 2, 1, 4, QRect(2, 42, 636, 316), 4}, // held 4: re-fit with 2:1
        {0, 2, 1, 3, QRect(2, 22, 636, 356), 3}, // held 3: nothing more
        {9, 0, 0, 0, QRect(1, 1, 638, 398), 1},
    };
    for (const Case &c : cases) {
        if (c.heldBefore == 4)
            wnd.SetDisplayRatio(4, 1, 1);
        else if (c.heldBefore != 0)
            wnd.SetDisplayRatio(c.heldBefore, 0, 0);
        wnd.SetDisplayRatio(c.kind, c.width, c.height);
        EXPECT_EQ(wnd.Stack()->geometry(), c.stack) << c.kind << " " << c.width << "x" << c.height;
        EXPECT_EQ(wnd.RatioKind(), c.heldAfter) << c.kind;
    }
    // The other aspect branch: a tall window fits 16:9 by height.
    wnd.resize(300, 400);
    wnd.SetDisplayRatio(3, 0, 0);
    const int ch = int(300 / 1.7777778f);
    EXPECT_EQ(wnd.Stack()->geometry(), QRect(2, (400 - ch) / 2 + 2, 296, ch - 4));
    // Kind 4 with a non-positive size still stores it.
    wnd.SetDisplayRatio(4, -1, 10);
    EXPECT_EQ(wnd.RatioKind(), 4);
}

TEST_F(SinglePlayWndTest, PointerSequences)
{
    QSignalSpy events(&wnd, &CSinglePlayWnd::SigMouseEvent);
    // A move over a surface with the sub tool bar hidden: 6, 5, 7.
    emit wnd.VideoSurface()->SigMouseEvent(MOUSE_MOVE);
    EXPECT_EQ(Kinds(events), std::vector<int>({6, 5, 7}));
    for (const auto &args : events)
        EXPECT_EQ(args.at(0).toInt(), 7);
    // With it shown, only 7.
    wnd.ShowBottomBar(true);
    events.clear();
    emit wnd.VideoSurface()->SigMouseEvent(MOUSE_MOVE);
    EXPECT_EQ(Kinds(events), std::vector<int>({7}));

    // Exit ignored while a pop-up of the bar is open.
    wnd.SetTopBarOnHover(true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&wnd, &enter);
    EXPECT_TRUE(wnd.TopBar()->isVisible());
    wnd.SubToolBar()->ToggleVideoParamPopup();
    events.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&wnd, &leave);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(wnd.TopBar()->isVisible());
    wnd.SubToolBar()->ToggleVideoParamPopup();
    // ... and while the instant bar is in use.
    wnd.HandleInstantState(53, stInstantPlayInfo(), 0);
    wnd.ShowBottomBar(true);
    ASSERT_TRUE(wnd.IsInstantBarInUse());
    QApplication::sendEvent(&wnd, &leave);
    EXPECT_TRUE(events.isEmpty());
    wnd.HandleInstantState(54, stInstantPlayInfo(), 0);
    wnd.ShowBottomBar(true);
    ASSERT_FALSE(wnd.IsInstantBarInUse());
    QApplication::sendEvent(&wnd, &leave);
    EXPECT_EQ(Kinds(events), std::vector<int>({6}));
    EXPECT_FALSE(wnd.TopBar()->isVisible());

    // A right press on the window itself: kind 3 on page 0 ...
    events.clear();
    QTest::mousePress(&wnd, Qt::RightButton, Qt::NoModifier, QPoint(0, 200));
    EXPECT_EQ(Kinds(events), std::vector<int>({3}));
    QTest::mouseRelease(&wnd, Qt::RightButton, Qt::NoModifier, QPoint(0, 200));
    // ... once also on its picture, which tells it and keeps the press (one
    // menu, not a second over the first).
    events.clear();
    QWidget *picture = wnd.VideoSurface();
    QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, picture->rect().center());
    EXPECT_EQ(Kinds(events), std::vector<int>({3}));
    QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, picture->rect().center());
    // ... and QWidget's own handling on page 1.
    wnd.SetSurfaceKind(1, false);
    events.clear();
    QTest::mousePress(&wnd, Qt::RightButton, Qt::NoModifier, QPoint(0, 200));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SinglePlayWndTest, InstantStateCodes)
{
    std::vector<stInstantRequst> requests;
    QObject::connect(&wnd, &CSinglePlayWnd::SigInstantTool, &wnd, [&](stInstantRequst &r) {
        if (r.iType == 8) {
            r.stInfo.iPlayedTime = 3;
            r.stInfo.iTotalTime = 9;
        }
        requests.push_back(r);
    });
    auto *bar = wnd.InstantBar();
    auto *passed = bar->findChild<QLabel *>(QStringLiteral("label_Passed"));

    wnd.HandleInstantState(53, stInstantPlayInfo(), 0);
    EXPECT_EQ(wnd.Stack()->currentIndex(), 1);
    EXPECT_EQ(wnd.SurfaceKind(), 1);
    EXPECT_TRUE(bar->IsUpdateTimerActive());
    // The bar for page 1 with choice 0 is the instant bar.
    wnd.ShowBottomBar(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(wnd.SubToolBar()->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(2, 400 - 33, 637, 32));

    stInstantPlayInfo info;
    info.iPlayedTime = 75;
    info.iTotalTime = 3725;
    wnd.HandleInstantState(56, info, 0);
    EXPECT_EQ(passed->text(), QStringLiteral("01:15/62:05"));

    wnd.HandleInstantState(57, info, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].iType, 7);
    EXPECT_EQ(requests[0].iWndIndex, 7);
    // A status request travels through the window directly and is answered.
    bar->slot_RequestUpdateStatus();
    EXPECT_EQ(passed->text(), QStringLiteral("00:03/00:09"));

    for (int end : {54, 55, 58}) {
        wnd.HandleInstantState(53, stInstantPlayInfo(), 0);
        wnd.ShowBottomBar(true);
        wnd.HandleInstantState(end, stInstantPlayInfo(), 0);
        EXPECT_EQ(wnd.Stack()->currentIndex(), 0) << end;
        EXPECT_EQ(wnd.SurfaceKind(), 0);
        EXPECT_FALSE(bar->IsUpdateTimerActive());
        EXPECT_EQ(passed->text(), QStringLiteral("0"));
        // The instant bar was shown: the refresh shows the sub tool bar.
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(wnd.SubToolBar()->isVisible());
    }
    // A non-zero choice keeps the sub tool bar on page 1.
    wnd.HandleInstantState(53, stInstantPlayInfo(), 1);
    wnd.ShowBottomBar(true);
    EXPECT_TRUE(wnd.SubToolBar()->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(wnd.IsInstantBarInUse());
}

TEST_F(SinglePlayWndTest, BottomBarChoiceTable)
{
    struct Case {
        int kind; // surface kind
        int choice;
        bool instantShown;
        bool inUse;
    };
    const Case cases[] = {
        {0, 0, false, false}, {0, 1, false, false}, {1, 0, true, true},
        {1, 1, false, true},  {2, 0, false, false}, {2, 1, false, false},
    };
    for (const Case &c : cases) {
        wnd.ShowBottomBar(false);
        wnd.HandleInstantState(0, stInstantPlayInfo(), c.choice);
        wnd.SetSurfaceKind(c.kind, false);
        wnd.ShowBottomBar(true);
        EXPECT_EQ(wnd.InstantBar()->isVisible(), c.instantShown) << c.kind << "/" << c.choice;
        EXPECT_EQ(wnd.SubToolBar()->isVisible(), !c.instantShown) << c.kind << "/" << c.choice;
        EXPECT_EQ(wnd.IsInstantBarInUse(), c.inUse) << c.kind << "/" << c.choice;
        wnd.ShowBottomBar(false);
        EXPECT_FALSE(wnd.InstantBar()->isVisible());
        EXPECT_FALSE(wnd.SubToolBar()->isVisible());
    }
    // The bars' time-out hides the bars and, unless recording, the top bar.
    wnd.SetSurfaceKind(0, false);
    wnd.ShowTopBar(true, 5000);
    wnd.ShowBottomBar(true);
    QMetaObject::invokeMethod(&wnd, "SubToolsShowTimeout");
    EXPECT_FALSE(wnd.TopBar()->isVisible());
    EXPECT_FALSE(wnd.SubToolBar()->isVisible());
}

TEST_F(SinglePlayWndTest, RecordingIndicator)
{
    wnd.SetTitle(QStringLiteral("大门 01"), QStringLiteral("播放中"));
    auto *record = wnd.SubToolBar()->findChild<QToolButton *>(QStringLiteral("tBtn_sub_record"));
    wnd.SetRecordState(true);
    EXPECT_TRUE(wnd.TopBar()->isVisible());
    EXPECT_TRUE(record->isChecked());
    EXPECT_EQ(wnd.StatusLabel()->text(), QStringLiteral("Recording..."));
    Tick(3);
    EXPECT_EQ(wnd.TitleLabel()->text(), QStringLiteral("● REC 00:00:03"));
    EXPECT_TRUE(wnd.TitleLabel()->styleSheet().contains(QStringLiteral("#FA3239")));
    EXPECT_EQ(wnd.GetRecordSeconds(), 3);
    // On twice changes nothing.
    wnd.SetRecordState(true);
    EXPECT_EQ(wnd.GetRecordSeconds(), 3);
    // The pointer leaving keeps the top bar while recording.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&wnd, &leave);
    EXPECT_TRUE(wnd.TopBar()->isVisible());
    // Off restores the labels.
    wnd.SetRecordState(false);
    EXPECT_EQ(wnd.TitleLabel()->text(), QStringLiteral("大门 01"));
    EXPECT_EQ(wnd.StatusLabel()->text(), QStringLiteral("播放中"));
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(wnd.GetRecordSeconds(), 0);

    // Past a day the hours go on.
    wnd.SetRecordState(true);
    Tick(90000);
    EXPECT_EQ(wnd.TitleLabel()->text(), QStringLiteral("● REC 25:00:00"));
    EXPECT_EQ(wnd.GetRecordSeconds(), 90000);
}

TEST_F(SinglePlayWndTest, ClearWndEndsTheIndicatorAndResetsTalk)
{
    QSignalSpy talk(&wnd, &CSinglePlayWnd::SigTalkTip);
    wnd.SetTitle(QStringLiteral("大门 01"), QStringLiteral("播放中"));
    wnd.ShowTalkStrip(true);
    wnd.SetTalkChecked(true);
    wnd.SetRecordState(true);
    Tick(2);
    wnd.ShowWaiting(true);
    wnd.ClearWnd();
    EXPECT_FALSE(wnd.IsRecording());
    EXPECT_EQ(wnd.GetRecordSeconds(), 0);
    EXPECT_TRUE(wnd.TitleLabel()->text().isEmpty());
    EXPECT_TRUE(wnd.StatusLabel()->text().isEmpty());
    EXPECT_FALSE(wnd.TopBar()->isVisible());
    EXPECT_FALSE(wnd.WaitingLabel()->isVisible());
    EXPECT_FALSE(wnd.SubToolBar()->isVisible());
    EXPECT_FALSE(wnd.SubToolBar()->findChild<QToolButton *>(QStringLiteral("tBtn_sub_record"))->isChecked());
    // The pointer leaving an idle window shows no empty top bar.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&wnd, &leave);
    EXPECT_FALSE(wnd.TopBar()->isVisible());
    // A later recording starts afresh.
    wnd.SetRecordState(true);
    EXPECT_TRUE(wnd.IsRecording());
    Tick(1);
    EXPECT_EQ(wnd.TitleLabel()->text(), QStringLiteral("● REC 00:00:01"));

    // The talk reset's exit goes out on a later turn, as type 1.
    ASSERT_TRUE(suite::SpinUntil([&] { return talk.count() == 1; })) << "talk.count() never became 1";
    EXPECT_EQ(talk.at(0).at(0).toInt(), 1);
    EXPECT_EQ(talk.at(0).at(2).toInt(), 7);
    EXPECT_FALSE(wnd.IsTalkStripShown());
    EXPECT_FALSE(wnd.SubToolBar()->findChild<QToolButton *>(QStringLiteral("tBtn_sub_talk"))->isChecked());
}

// A reset clicks the strip's exit button: a window that has never made its
// strip sends the same exits, and a strip made later shows the button so.
TEST(SinglePlayWndTalkReset, WithOrWithoutAStripTheSameExitsGoOut)
{
    for (const bool stripFirst : {true, false}) {
        SCOPED_TRACE(stripFirst ? "strip made first" : "no strip");
        CSinglePlayWnd wnd(nullptr, 4);
        if (stripFirst)
            wnd.TalkStrip();
        QSignalSpy talk(&wnd, &CSinglePlayWnd::SigTalkTip);
        for (int i = 0; i < 3; ++i)
            wnd.ClearForLiveStart();
        EXPECT_EQ(talk.count(), 0) << "the exit goes out on a later turn";
        ASSERT_TRUE(suite::SpinUntil([&] { return talk.count() == 3; })) << talk.count();
        for (const QList<QVariant> &exit : talk) {
            EXPECT_EQ(exit.at(0).toInt(), 1);
            // Read as it goes out: three clicks leave the button checked.
            EXPECT_TRUE(exit.at(1).toBool());
            EXPECT_EQ(exit.at(2).toInt(), 4);
        }
        EXPECT_FALSE(wnd.IsTalkStripShown());
        EXPECT_EQ(wnd.HasTalkStrip(), stripFirst);
        auto *exit = wnd.TalkStrip()->findChild<QToolButton *>(QStringLiteral("tBtn_talk_Exit"));
        ASSERT_NE(exit, nullptr);
        EXPECT_TRUE(exit->isChecked());
        EXPECT_FALSE(wnd.TalkStrip()->isVisible());
    }
}

TEST_F(SinglePlayWndTest, SelectionFrameColour)
{
    wnd.SetSelected(false);
    QImage shot = wnd.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 200), QColor(190, 190, 190));
    wnd.SetSelected(true);
    shot = wnd.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 200), QColor(255, 209, 0));
    EXPECT_EQ(shot.pixelColor(639, 200), QColor(255, 209, 0));
    EXPECT_EQ(shot.pixelColor(320, 399), QColor(255, 209, 0));
}

// Counts the paint events of one widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Every start selects its window again: the video beneath the frame is
// painted by its first picture, not by the selection.
TEST_F(SinglePlayWndTest, SelectionRepaintsTheFrameOnly)
{
    wnd.SetSelected(false);
    PaintCounter video, frame;
    wnd.VideoSurface()->installEventFilter(&video);
    wnd.installEventFilter(&frame);
    QApplication::processEvents();
    video.paints = frame.paints = 0;
    wnd.SetSelected(true);
    ASSERT_TRUE(suite::SpinUntil([&] { return frame.paints > 0; })) << "the frame was never painted";
    wnd.SetSelected(true);
    QApplication::processEvents();
    EXPECT_EQ(frame.paints, 1);
    EXPECT_EQ(video.paints, 0);
    EXPECT_EQ(wnd.grab().toImage().pixelColor(0, 200), QColor(255, 209, 0));
}

// The waiting animation stands where it always stood, in the video surface's
// own window: as a window of its own each start mapped it and its exposure
// repainted the play window.
TEST_F(SinglePlayWndTest, WaitingAnimationLivesInTheSurface)
{
    const struct {
        int kind;
        QWidget *surface;
    } rows[] = {{0, wnd.VideoSurface()}, {2, wnd.FishSurface()}, {0, wnd.VideoSurface()}};
    wnd.GetVideoHwnd();
    wnd.GetFishHwnd();
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "surface kind " << row.kind);
        wnd.SetSurfaceKind(row.kind, false);
        wnd.ShowWaiting(true);
        QLabel *label = wnd.WaitingLabel();
        EXPECT_EQ(label->parentWidget(), row.surface);
        EXPECT_EQ(label->internalWinId(), WId(0));
        EXPECT_TRUE(label->isVisibleTo(&wnd));
        EXPECT_EQ(QRect(label->mapTo(&wnd, QPoint()), label->size()), QRect(640 / 2 - 60, 400 / 2 - 75, 80, 80));
        // A frame of the animation repaints the animation, not the surface.
        PaintCounter surface, animation;
        row.surface->installEventFilter(&surface);
        label->installEventFilter(&animation);
        QApplication::processEvents();
        surface.paints = animation.paints = 0;
        wnd.WaitingMovie()->jumpToNextFrame();
        ASSERT_TRUE(suite::SpinUntil([&] { return animation.paints > 0; })) << "the frame was never painted";
        EXPECT_EQ(surface.paints, 0);
        row.surface->removeEventFilter(&surface);
        label->removeEventFilter(&animation);
        wnd.ShowWaiting(false);
        EXPECT_FALSE(label->isVisibleTo(&wnd));
    }
}

TEST_F(SinglePlayWndTest, RelaysAndFisheyeMode)
{
    QSignalSpy sub(&wnd, &CSinglePlayWnd::SigSubTool);
    QSignalSpy levels(&wnd, &CSinglePlayWnd::SigVideoBtns);
    QSignalSpy close(&wnd, &CSinglePlayWnd::SigClickedClose);
    emit wnd.SubToolBar()->SigSubToolBtns(3, false, 7);
    ASSERT_EQ(sub.count(), 1);
    EXPECT_EQ(sub.at(0).at(0).toInt(), 3);
    emit wnd.SubToolBar()->SigVideoBtns(2);
    ASSERT_EQ(levels.count(), 1);
    EXPECT_EQ(levels.at(0).at(0).toInt(), 2);
    EXPECT_EQ(levels.at(0).at(1).toInt(), 7);
    wnd.CloseButton()->click();
    ASSERT_EQ(close.count(), 1);
    EXPECT_EQ(close.at(0).at(0).toInt(), 7);

    wnd.SetFisheyeMode(true);
    EXPECT_EQ(wnd.SurfaceKind(), 2);
    EXPECT_EQ(wnd.Stack()->currentIndex(), 1);
    EXPECT_TRUE(wnd.SubToolBar()->isVisible());
    EXPECT_EQ(wnd.cursor().shape(), Qt::OpenHandCursor);
    EXPECT_TRUE(wnd.SubToolBar()->findChild<QToolButton *>(QStringLiteral("tBtn_Fec"))->isChecked());
    wnd.SetFisheyeMode(false);
    EXPECT_EQ(wnd.SurfaceKind(), 0);
    EXPECT_EQ(wnd.Stack()->currentIndex(), 0);
    EXPECT_EQ(wnd.cursor().shape(), Qt::ArrowCursor);

    // Digital zoom checks the bar's zoom button only in mode 1.
    auto *zoom = wnd.SubToolBar()->findChild<QToolButton *>(QStringLiteral("tBtn_sub_fangda"));
    wnd.SetMouseMode(1);
    EXPECT_TRUE(zoom->isChecked());
    EXPECT_EQ(wnd.GetMouseMode(), 1);
    wnd.SetMouseMode(2);
    EXPECT_FALSE(zoom->isChecked());
}

} // namespace

// A started window's bars wait for its first picture: mapping their windows
// and painting them held the picture back. Any other change of the bars
// shows them first, so changes keep their order; a clear drops them; without
// a picture they come after a short wait.
TEST_F(SinglePlayWndTest, StartedBarsComeWithTheFirstPicture)
{
    QWidget *top = wnd.TopBar();
    QWidget *bottom = wnd.SubToolBar();
    const auto shown = [&] { return top->isVisibleTo(&wnd) && bottom->isVisibleTo(&wnd); };

    wnd.ShowBarsWithPicture(5000);
    QApplication::processEvents();
    EXPECT_FALSE(top->isVisibleTo(&wnd));
    EXPECT_FALSE(bottom->isVisibleTo(&wnd));
    emit wnd.VideoSurface()->SigFirstPicture();
    EXPECT_TRUE(suite::SpinUntil(shown)) << "the picture brought no bars";

    wnd.ClearWnd();
    wnd.ShowBarsWithPicture(5000);
    wnd.ClearWnd();
    emit wnd.VideoSurface()->SigFirstPicture();
    QApplication::processEvents();
    EXPECT_FALSE(top->isVisibleTo(&wnd)) << "a cleared window showed its held bars";

    // The pointer leaves before the picture: the bars show, then the leave
    // takes the top bar away, as when they had shown at once.
    wnd.ShowBarsWithPicture(5000);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&wnd, &leave);
    EXPECT_FALSE(top->isVisibleTo(&wnd));
    EXPECT_TRUE(bottom->isVisibleTo(&wnd));

    wnd.ClearWnd();
    wnd.ShowBarsWithPicture(5000);
    EXPECT_TRUE(suite::SpinUntil(shown)) << "no picture, and the bars never came";
}

// A report often takes the surface's text away and sets it again, or sets
// what shows already: the surface repaints only when its look changed (a
// whole repaint makes the next paint there, often the first picture, wait
// for the X server).
TEST_F(SinglePlayWndTest, SurfaceRepaintsOnlyWhenItsLookChanges)
{
    CPlayWidget *surface = wnd.VideoSurface();
    const struct {
        const char *step;
        std::function<void()> act;
        bool repaints;
    } rows[] = {
        {"a text", [&] { surface->SetShowText(QStringLiteral("A"), false); }, true},
        {"the same text", [&] { surface->SetShowText(QStringLiteral("A"), false); }, false},
        {"tip off, the same text again",
         [&] {
             surface->ShowErrorPanel(false, 0);
             surface->SetShowText(QStringLiteral("A"), false);
         },
         false},
        {"another text", [&] { surface->SetShowText(QStringLiteral("B"), false); }, true},
        {"the player takes it", [&] { surface->SetShowText(QString(), true); }, true},
        {"a text under the player, taken again",
         [&] {
             surface->SetShowText(QStringLiteral("C"), false);
             surface->SetSurfaceUpdates(false);
         },
         false},
        {"the text cleared", [&] { surface->ClearText(); }, false},
        {"the text back", [&] { surface->SetShowText(QStringLiteral("C"), false); }, true},
        {"the same mouse mode", [&] { surface->SetMouseMode(surface->GetMouseMode()); }, false},
    };
    PaintCounter paints;
    surface->installEventFilter(&paints);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.step);
        QApplication::processEvents();
        paints.paints = 0;
        row.act();
        if (row.repaints) {
            EXPECT_TRUE(suite::SpinUntil([&] { return paints.paints > 0; }));
        } else {
            // The look's check and any repaint it asks for are posted events.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(paints.paints, 0);
        }
    }
    surface->removeEventFilter(&paints);
}
