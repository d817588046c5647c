// The video surface: gestures per mouse mode, the error panel and the text,
// offscreen with QTest's input events.
#include "CPlayWidget.h"
#include "PlaywndTestEnv.h"

#include "garrow/GarrowTestHooks.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a new 400 x 300 surface, and the expected coordinates below are computed from
// that size. The surface uses window index 3 and is shown and exposed, so grabs and input events
// reach a visible widget.
class PlayWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface = std::make_unique<CPlayWidget>();
        surface->resize(400, 300);
        surface->SetWndIndex(3);
        surface->SetZoomSize(1000, 1000);
        surface->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
        // Tip history is cleared after exposure, so each test counts only the tips it causes
        // itself.
        garrow_test::ClearTipHistory();
    }
    void TearDown() override
    {
        // Visible tips are expired and the history cleared, so a tip from one test is not counted
        // in the next.
        garrow_test::ExpireVisibleTips();
        garrow_test::ClearTipHistory();
    }

    // Sends a vertical wheel step of the given angle delta, where 120 is one notch. The event
    // carries no buttons or modifiers and is not inverted.
    void Wheel(int delta, QPoint pos = QPoint(200, 150))
    {
        QWheelEvent e(pos, surface->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // sendEvent delivers the event synchronously, so spies can be checked on the very next
        // line.
        QCoreApplication::sendEvent(surface.get(), &e);
    }

    // A move with the left button held, as the window system delivers it.
    void Move(QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // As for any move, the event's button is NoButton. The buttons argument lists those held,
        // which is what the surface's drag handling reads.
        QMouseEvent e(QEvent::MouseMove, pos, surface->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(surface.get(), &e);
    }

    std::unique_ptr<CPlayWidget> surface;
};

// Finds a child button by object name. findChild returns null if no child has that name.
QPushButton *Button(CPlayWidget *surface, const char *name)
{
    return surface->findChild<QPushButton *>(QLatin1String(name));
}

QWidget *Panel(CPlayWidget *surface)
{
    return surface->findChild<QWidget *>(QStringLiteral("playWidget"));
}

TEST_F(PlayWidgetTest, ModeOneSendsARegionPerMoveAndCommitsAtRelease)
{
    // In mode 1, each wheel step emits one SigPlayRegion, and each move of a left drag emits one
    // more.
    surface->SetMouseMode(1, false);
    QSignalSpy regions(surface.get(), &CPlayWidget::SigPlayRegion);
    for (int i = 0; i < 3; ++i)
        Wheel(120);
    EXPECT_EQ(regions.count(), 3);
    regions.clear();
    QTest::mousePress(surface.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    Move(QPoint(190, 150));
    Move(QPoint(180, 150));
    Move(QPoint(170, 150));
    EXPECT_EQ(regions.count(), 3);
    QTest::mouseRelease(surface.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 150));
    // Releasing the button stops the band's draw timer.
    EXPECT_FALSE(surface->IsDrawTimerActive());
}

// Holds a press and release point, whether a point frame is expected, and the expected corners on
// a 0 to 255 scale.
struct RectCase {
    const char *name;
    QPoint press, release;
    bool sent;
    int sx, sy, ex, ey;
};

TEST_F(PlayWidgetTest, ModeTwoSendsClampedRectangles)
{
    // 400 x 300 surface: x * 255 / 400, |y - 300| * 255 / 300.
    const RectCase cases[] = {
        {"inside", QPoint(100, 60), QPoint(300, 240), true, 63, 204, 191, 51},
        {"release beyond the bottom right", QPoint(100, 60), QPoint(900, 700), true, 63, 204, 255, 0},
        {"release beyond the top left", QPoint(300, 240), QPoint(-50, -80), true, 191, 51, 0, 255},
        {"same column", QPoint(100, 60), QPoint(100, 240), false, 0, 0, 0, 0},
        {"same row", QPoint(100, 60), QPoint(300, 60), false, 0, 0, 0, 0},
        {"both outside on one edge", QPoint(100, 60), QPoint(500, 40), true, 63, 204, 255, 221},
    };
    // Traced for the "inside" row: the press at (100, 60) gives x = 100 * 255 / 400 = 63
    // (truncated from 63.75) and y = 240 * 255 / 300 = 204. A release at (500, 40) clamps x to 255
    // and gives y = 260 * 255 / 300 = 221. A zero width or zero height sends nothing.
    surface->SetMouseMode(2, false);
    for (const RectCase &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy points(surface.get(), &CPlayWidget::SigMousePoint);
        QTest::mousePress(surface.get(), Qt::LeftButton, Qt::NoModifier, c.press);
        // A move halfway between the points starts the band and its draw timer before the release.
        Move((c.press + c.release) / 2);
        EXPECT_TRUE(surface->IsDrawTimerActive());
        EXPECT_FALSE(surface->RubberBand().isNull());
        QTest::mouseRelease(surface.get(), Qt::LeftButton, Qt::NoModifier, c.release);
        EXPECT_FALSE(surface->IsDrawTimerActive());
        EXPECT_TRUE(surface->RubberBand().isNull());
        // The count is asserted before points.at(0) is read.
        ASSERT_EQ(points.count(), c.sent ? 1 : 0);
        if (c.sent) {
            const auto frame = points.at(0).at(0).value<stPointFrame>();
            EXPECT_EQ(frame.iStartX, c.sx);
            EXPECT_EQ(frame.iStartY, c.sy);
            EXPECT_EQ(frame.iEndX, c.ex);
            EXPECT_EQ(frame.iEndY, c.ey);
            EXPECT_TRUE(frame.strChannelId.isEmpty());
            EXPECT_TRUE(frame.bDirect);
        }
    }
}

// A mode change in mid-drag stops the timer. Mode 1 draws no band, even while the left button is
// still held.
TEST_F(PlayWidgetTest, AModeChangeStopsTheBandAndModeOneDrawsNone)
{
    surface->SetMouseMode(2, false);
    QTest::mousePress(surface.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    Move(QPoint(80, 90));
    ASSERT_TRUE(surface->IsDrawTimerActive());
    surface->SetMouseMode(1, false);
    EXPECT_FALSE(surface->IsDrawTimerActive());
    Move(QPoint(90, 100));
    EXPECT_TRUE(surface->RubberBand().isNull());
    QTest::mouseRelease(surface.get(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 100));
}

struct TurnCase {
    const char *name;
    int mode;
    Qt::MouseButton button;
    QPoint press, release;
};

TEST_F(PlayWidgetTest, EveryReleaseSendsAFisheyeTurn)
{
    // Modes 0 to 2 and a right click each produce exactly one turn when the button is released.
    const TurnCase cases[] = {
        {"plain left drag", 0, Qt::LeftButton, QPoint(100, 100), QPoint(140, 70)},
        {"zoom mode left drag", 1, Qt::LeftButton, QPoint(100, 100), QPoint(60, 160)},
        {"rectangle mode", 2, Qt::LeftButton, QPoint(10, 10), QPoint(200, 200)},
        {"right click", 0, Qt::RightButton, QPoint(100, 100), QPoint(100, 100)},
    };
    for (const TurnCase &c : cases) {
        SCOPED_TRACE(c.name);
        surface->SetMouseMode(c.mode, false);
        QSignalSpy turns(surface.get(), &CPlayWidget::SigFisheyeParam);
        QTest::mousePress(surface.get(), c.button, Qt::NoModifier, c.press);
        // A right press keeps the last left press point, so a left click at the same point sets
        // that point first. The turn from that click is discarded, and the counted turn then has
        // zero displacement.
        if (c.button == Qt::RightButton) {
            // A right press leaves the last left press point in place.
            QTest::mousePress(surface.get(), Qt::LeftButton, Qt::NoModifier, c.press);
            QTest::mouseRelease(surface.get(), Qt::LeftButton, Qt::NoModifier, c.press);
            turns.clear();
            QTest::mousePress(surface.get(), c.button, Qt::NoModifier, c.press);
        }
        Move(c.release);
        QTest::mouseRelease(surface.get(), c.button, Qt::NoModifier, c.release);
        ASSERT_EQ(turns.count(), 1);
        const auto turn = turns.at(0).at(0).value<stFisheyeParam>();
        // The expected turn is the negated displacement over the surface's height or width, times
        // pi times 4. Vertical displacement goes to fPan and horizontal to fTilt. For the plain
        // left drag, dy = -30 gives fPan = 0.1 * 3.1415926 * 4 ≈ 1.2566, and dx = 40 gives fTilt ≈
        // -1.2566.
        const float vertical = float(-double(float(c.release.y() - c.press.y()) / 300.0f) * 3.1415926 * 4);
        const float horizontal = float(-double(float(c.release.x() - c.press.x()) / 400.0f) * 3.1415926 * 4);
        EXPECT_FLOAT_EQ(turn.fPan, vertical);
        EXPECT_FLOAT_EQ(turn.fTilt, horizontal);
        EXPECT_FLOAT_EQ(turn.fZoom, 0.0f);
    }
}

TEST_F(PlayWidgetTest, AWheelOutsideZoomModeSendsAZoomStep)
{
    // Outside mode 1, a wheel step becomes a fisheye zoom of 0.3 per 120 of delta, so -240 gives
    // -0.6. No region is sent.
    for (int mode : {0, 2}) {
        surface->SetMouseMode(mode, false);
        QSignalSpy turns(surface.get(), &CPlayWidget::SigFisheyeParam);
        QSignalSpy regions(surface.get(), &CPlayWidget::SigPlayRegion);
        Wheel(120);
        Wheel(-240);
        ASSERT_EQ(turns.count(), 2);
        EXPECT_FLOAT_EQ(turns.at(0).at(0).value<stFisheyeParam>().fZoom, 0.3f);
        EXPECT_FLOAT_EQ(turns.at(1).at(0).value<stFisheyeParam>().fZoom, -0.6f);
        EXPECT_EQ(regions.count(), 0);
    }
}

TEST_F(PlayWidgetTest, ZoomLimitsReportTheirKinds)
{
    // On the unzoomed mode 1 surface, zooming out reports ZOOM_AT_MIN, yet one region is still
    // sent, with its right edge at 1.0.
    surface->SetMouseMode(1, false);
    QSignalSpy kinds(surface.get(), &CPlayWidget::SigMouseEvent);
    QSignalSpy regions(surface.get(), &CPlayWidget::SigPlayRegion);
    Wheel(-120);
    ASSERT_EQ(kinds.count(), 1);
    EXPECT_EQ(kinds.at(0).at(0).value<SINGLEMOUSEEVENT>(), ZOOM_AT_MIN);
    ASSERT_EQ(regions.count(), 1);
    EXPECT_FLOAT_EQ(regions.at(0).at(0).value<stLocationPos>().fRight, 1.0f);
    // After 71 notches inward, the latest reported kind is ZOOM_AT_MAX.
    for (int i = 0; i < 71; ++i)
        Wheel(120);
    EXPECT_EQ(kinds.last().at(0).value<SINGLEMOUSEEVENT>(), ZOOM_AT_MAX);
}

TEST_F(PlayWidgetTest, ClicksReportTheirKinds)
{
    QSignalSpy kinds(surface.get(), &CPlayWidget::SigMouseEvent);
    QTest::mouseDClick(surface.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // QTest's double click is press, release, double click, release.
    QList<int> seen;
    for (const auto &args : kinds)
        seen << int(args.at(0).value<SINGLEMOUSEEVENT>());
    EXPECT_EQ(seen.count(MOUSE_DOUBLE_CLICK), 1);
    kinds.clear();
    // A bare double-click event, without QTest's surrounding press and release, yields exactly one
    // kind.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface.get(), &dbl);
    ASSERT_EQ(kinds.count(), 1);
    EXPECT_EQ(kinds.at(0).at(0).value<SINGLEMOUSEEVENT>(), MOUSE_DOUBLE_CLICK);
    kinds.clear();
    // A right press reports its kind on the press itself. The release is sent only to end the
    // gesture.
    QTest::mousePress(surface.get(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(kinds.count(), 1);
    EXPECT_EQ(kinds.at(0).at(0).value<SINGLEMOUSEEVENT>(), MOUSE_RIGHT_PRESS);
    QTest::mouseRelease(surface.get(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
}

// Holds the error code, the expected panel width, whether the replay button shows, and its label.
struct PanelCase {
    int code;
    int width;
    bool replayShown;
    QString label;
    bool replays;    // the click emits SigSinglePlayAction(true) and hides the panel
    const char *tip; // the click shows the code's message instead; null: no tip
};

// A button that reads "错误详情" shows the code's text and keeps the panel,
// whatever the sign of the code; only "rePlay" and "再试一次" play again.
TEST_F(PlayWidgetTest, ErrorPanelTable)
{
    // Code 0 gives a 96-wide panel with only the close button. Every other code widens the panel
    // to 200. Code -1 is labelled "rePlay", 525410 is labelled "再试一次", and the other codes show
    // details.
    const PanelCase cases[] = {
        {0, 96, false, QString(), false, nullptr},
        {-1, 200, true, QStringLiteral("rePlay"), true, nullptr},
        {525410, 200, true, QStringLiteral("再试一次"), true, nullptr},
        {1234, 200, true, QStringLiteral("错误详情"), false, "设备不在线"},
        {-10017, 200, true, QStringLiteral("错误详情"), false, "设备离线"},
        {-5, 200, true, QStringLiteral("错误详情"), false, "未定义的错误!"},
    };
    for (const PanelCase &c : cases) {
        SCOPED_TRACE(c.code);
        // Each row uses a new surface because the wide layout persists after a coded panel, and
        // would otherwise carry into the code 0 row.
        CPlayWidget fresh;
        fresh.resize(400, 300);
        fresh.SetWndIndex(2);
        fresh.show();
        fresh.ShowErrorPanel(true, c.code);
        QWidget *panel = Panel(&fresh);
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->width(), c.width);
        QPushButton *replay = Button(&fresh, "btn_replay");
        EXPECT_EQ(replay->isVisible(), c.replayShown);
        if (!c.replayShown) {
            EXPECT_TRUE(Button(&fresh, "btn_close")->isVisible());
            continue;
        }
        EXPECT_EQ(replay->text(), c.label);
        SaveShot(fresh.grab().toImage(), QStringLiteral("surface_panel_%1.png").arg(c.code));
        QSignalSpy actions(&fresh, &CPlayWidget::SigSinglePlayAction);
        QTest::mouseClick(replay, Qt::LeftButton);
        if (c.replays) {
            ASSERT_EQ(actions.count(), 1);
            EXPECT_EQ(actions.at(0).at(0).toBool(), true);
            // The second argument is the window index set on this surface, 2.
            EXPECT_EQ(actions.at(0).at(1).toInt(), 2);
            EXPECT_FALSE(panel->isVisible());
        }
        const auto tips = garrow_test::TipHistory();
        if (c.tip) {
            EXPECT_EQ(actions.count(), 0);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(replay->text(), c.label) << "the text stays";
            // A details click gives one tip, of kind 2, lasting 3000 ms.
            ASSERT_EQ(tips.size(), 1u);
            EXPECT_EQ(tips[0].kind, 2) << "the error in a failure's look";
            EXPECT_EQ(tips[0].text, QString::fromUtf8(c.tip));
            EXPECT_EQ(tips[0].milliseconds, 3000);
        } else {
            EXPECT_TRUE(tips.empty());
        }
        // Tips are cleared for each row, since TearDown runs only once, after the whole loop.
        garrow_test::ExpireVisibleTips();
        garrow_test::ClearTipHistory();
    }
}

TEST_F(PlayWidgetTest, TheWideLayoutSticksAfterACodedPanel)
{
    // Before any code is shown, the panel is 96 wide.
    QWidget *panel = Panel(surface.get());
    surface->resize(420, 300);
    EXPECT_EQ(panel->width(), 96);
    // A coded panel that is shown and then hidden leaves the width at 200 for later resizes. For
    // 500 x 320, the panel is centred at x = 150, y = (320 - 24) / 2 + 30 = 178, and is 35 high.
    surface->ShowErrorPanel(true, -1);
    surface->ShowErrorPanel(false, 0);
    surface->resize(500, 320);
    EXPECT_EQ(panel->width(), 200);
    EXPECT_EQ(panel->geometry(), QRect((500 - 200) / 2, (320 - 24) / 2 + 30, 200, 35));
    QSignalSpy actions(surface.get(), &CPlayWidget::SigSinglePlayAction);
    // The close button of the code 0 panel emits SigSinglePlayAction(false, 3), where 3 is the
    // window index from SetUp.
    surface->ShowErrorPanel(true, 0);
    QTest::mouseClick(Button(surface.get(), "btn_close"), Qt::LeftButton);
    ASSERT_EQ(actions.count(), 1);
    EXPECT_FALSE(actions.at(0).at(0).toBool());
    EXPECT_EQ(actions.at(0).at(1).toInt(), 3);
}

// Counts the pixels that are neither black nor nearly so.
int LitPixels(const QImage &image)
{
    // A pixel counts as lit when its qGray value is above 60.
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 60)
                ++lit;
    return lit;
}

TEST_F(PlayWidgetTest, SetShowTextSwitchesBetweenPlayerAndTextPainting)
{
    // The surface is player-owned only with an empty text and true. A non-empty text, or false,
    // keeps the surface painting its own content.
    surface->SetShowText(QStringLiteral("正在连接..."), false);
    EXPECT_FALSE(surface->IsPlayerOwned());
    const QImage withText = surface->grab().toImage();
    EXPECT_GT(LitPixels(withText), 20);
    SaveShot(withText, QStringLiteral("surface_text.png"));
    surface->SetShowText(QString(), true);
    EXPECT_TRUE(surface->IsPlayerOwned());
    EXPECT_EQ(LitPixels(surface->grab().toImage()), 0);
    surface->SetShowText(QStringLiteral("x"), true);
    EXPECT_FALSE(surface->IsPlayerOwned());
    surface->SetShowText(QString(), false);
    EXPECT_FALSE(surface->IsPlayerOwned());
}

TEST_F(PlayWidgetTest, LongTextsWrapAndNarrowSurfacesDoNotCrash)
{
    const QString text = QStringLiteral("设备连接失败，请检查设备网络后重试，或者联系管理员处理该问题");
    // Wider than the surface less its margins: several centred lines.
    surface->resize(200, 200);
    surface->SetShowText(text, false);
    const QImage wrapped = surface->grab().toImage();
    // Counts the rows that have any lit pixel. More rows than one font line is tall means the text
    // wrapped.
    int litRows = 0;
    for (int y = 0; y < wrapped.height(); ++y) {
        bool lit = false;
        for (int x = 0; x < wrapped.width() && !lit; ++x)
            lit = qGray(wrapped.pixel(x, y)) > 60;
        litRows += lit;
    }
    EXPECT_GT(litRows, QFontMetrics(QFont()).height()); // more than one line
    SaveShot(wrapped, QStringLiteral("surface_text_wrapped.png"));
    // Widths of 66, 40 and 1 leave no room inside the margins. The test checks only that painting
    // still produces an image.
    for (int w : {66, 40, 1}) {
        surface->resize(w, 120);
        surface->SetShowText(text, false);
        EXPECT_FALSE(surface->grab().toImage().isNull());
    }
}

} // namespace
