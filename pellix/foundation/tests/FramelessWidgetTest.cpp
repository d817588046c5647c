/*
 * Checks the frameless window classes. CWidget is covered for its border hit test, system resize,
 * cursor shapes and spreading over screens. CFullScreenWidget is covered for entering and leaving
 * full screen, and CTitleWidget for double click, dragging and its icon. ProbeWidget records
 * StartSystemResize calls instead of resizing, so a test can see which edges a border press chose.
 * ClickCounter counts the presses that get through to the child. The title fixture resets the
 * shared CWidgetMaximizeManager mode after each test.
 */
#include "pellix/foundation/CFancyTitle.h"
#include "pellix/foundation/CFullScreenWidget.h"
#include "pellix/foundation/CTitleWidget.h"
#include "pellix/foundation/CWidget.h"
#include "pellix/foundation/CWidgetMaximizeManager.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using Pellix::CWidget;

// Exposes the protected hit test, and overrides StartSystemResize to record the edges and report
// success without resizing.
class ProbeWidget : public CWidget {
public:
    using CWidget::OnNcHitTest;
    QList<Qt::Edges> resizes;

protected:
    bool StartSystemResize(Qt::Edges edges) override
    {
        resizes.append(edges);
        return true;
    }
};

class ClickCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// One probe: a point in widget coordinates and the hit code expected there.
struct HitCase {
    int x, y;
    unsigned int code;
};

TEST(CWidgetHitTest, BorderBandsOfDefaultMargin)
{
    ProbeWidget widget;
    widget.resize(100, 80);
    // On a 100x80 widget, a point counts as an edge when it lies under 5 pixels from that edge: x
    // 4 and 96 hit Left and Right, while x 5 and 95 are client. Corners join two edges, and a
    // point outside the widget (150) is client.
    const HitCase cases[] = {
        {4, 40, CWidget::HitLeft},         {5, 40, CWidget::HitClient},   {96, 40, CWidget::HitRight},
        {95, 40, CWidget::HitClient},      {50, 0, CWidget::HitTop},      {50, 76, CWidget::HitBottom},
        {0, 0, CWidget::HitTopLeft},       {99, 0, CWidget::HitTopRight}, {0, 79, CWidget::HitBottomLeft},
        {99, 79, CWidget::HitBottomRight}, {150, 40, CWidget::HitClient},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(widget.OnNcHitTest(c.x, c.y), c.code) << c.x << "," << c.y;
    }
}

class CWidgetWindowTest : public ::testing::Test {
protected:
    // A frameless top-level window with a child that fills it, so any press the border does not
    // take reaches ClickCounter.
    void SetUp() override
    {
        widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        child = new ClickCounter(&widget);
        auto* layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
        widget.setGeometry(100, 100, 200, 150);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    QWindow* window() { return widget.windowHandle(); }

    ProbeWidget widget;
    ClickCounter* child = nullptr;
};

TEST_F(CWidgetWindowTest, BorderPressStartsSystemResizeAndIsConsumed)
{
    // (1,1) is the top-left corner, so the press starts a resize with both edges and is consumed.
    // A press in the middle reaches the child and starts no resize.
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    ASSERT_EQ(widget.resizes.size(), 1);
    EXPECT_EQ(widget.resizes.first(), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(child->presses, 0);

    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    EXPECT_EQ(widget.resizes.size(), 1);
    EXPECT_EQ(child->presses, 1);
}

TEST_F(CWidgetWindowTest, CursorFollowsBorderAndStopsWhenNotResizable)
{
    // In the 200x150 window, the left edge gives the horizontal cursor, the bottom-right corner
    // the diagonal cursor, and the middle the arrow.
    QTest::mouseMove(window(), QPoint(2, 70));
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(window(), QPoint(198, 148));
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(window(), QPoint(100, 70));
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);

    // Once the widget is not resizable, the border shows the arrow and a border press starts no
    // resize. The press reaches the child instead, which its count of 1 shows.
    widget.setResizable(false);
    QTest::mouseMove(window(), QPoint(2, 70));
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 70));
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 70));
    EXPECT_TRUE(widget.resizes.isEmpty());
    EXPECT_EQ(child->presses, 1);
}

// The test expects OnScreenClicked to set the geometry to the primary screen's, both from inside
// it and from far to its right.
TEST(CWidgetScreens, SpreadsOverTheScreensItsCornersTouch)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CWidget widget;
    widget.setGeometry(10, 10, 100, 100);
    widget.OnScreenClicked();
    EXPECT_EQ(widget.geometry(), screen);

    // Off every screen: the window stays on the nearest one instead of collapsing.
    widget.setGeometry(screen.right() + 500, 20, 100, 100);
    widget.OnScreenClicked();
    EXPECT_EQ(widget.geometry(), screen);
}

TEST(CFullScreenWidget, EnterAndLeaveFullScreen)
{
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    // Given parent as owner, so it is deleted with parent.
    auto* full = new Pellix::CFullScreenWidget(&parent);
    layout->addWidget(full);
    parent.resize(300, 200);
    parent.show();
    QSignalSpy changed(full, &Pellix::CFullScreenWidget::SignalScreenChanged);

    // Full screen makes the widget a window that covers the primary screen, and hides its parent.
    full->SetFullScreen(true);
    EXPECT_TRUE(full->IsFullScreen());
    EXPECT_TRUE(full->isWindow());
    EXPECT_FALSE(parent.isVisible());
    EXPECT_EQ(full->geometry(), QGuiApplication::primaryScreen()->geometry());

    full->SetFullScreen(true);  // once only, but signalled again
    EXPECT_EQ(changed.count(), 2);

    // Ctrl+Escape does not leave full screen. Plain Escape puts the widget back in the parent,
    // shows both again and signals a third time.
    QTest::keyClick(full, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_TRUE(full->IsFullScreen());
    QTest::keyClick(full, Qt::Key_Escape);
    EXPECT_FALSE(full->IsFullScreen());
    EXPECT_FALSE(full->isWindow());
    EXPECT_TRUE(parent.isVisible());
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(changed.count(), 3);
}

class TitleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        title = new Pellix::CTitleWidget(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(title);
        layout->addStretch();
        window.setGeometry(60, 60, 320, 200);
        window.show();
    }
    // The maximize manager is one shared instance, so this reset keeps the full-screen mode set in
    // one test out of later tests.
    void TearDown() override
    {
        Pellix::CWidgetMaximizeManager::Instance().SetWidgetMaximizeMode(Pellix::WidgetMaximizeNormal);
    }
    Pellix::CWidgetSizeFactory factory;
    QWidget window;
    Pellix::CTitleWidget* title = nullptr;
};

TEST_F(TitleTest, DoubleClickTogglesOnlyWhenEnabled)
{
    QSignalSpy status(title, &Pellix::CFancyTitle::SignalWndSizeStatusChanged);
    // A double click does nothing until it is enabled. After that, OnImitateDoubleClick toggles
    // maximized, and in full-screen mode it goes full screen instead.
    QTest::mouseDClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_FALSE(factory.IsMaximized(&window));

    title->SetOpenDoubleClickEnable(true);
    status.clear();
    title->OnImitateDoubleClick();
    EXPECT_TRUE(factory.IsMaximized(&window));
    title->OnImitateDoubleClick();
    EXPECT_FALSE(factory.IsMaximized(&window));
    EXPECT_GE(status.count(), 2);

    Pellix::CWidgetMaximizeManager::Instance().SetWidgetMaximizeMode(Pellix::WidgetMaximizeFullScreen);
    title->OnImitateDoubleClick();
    EXPECT_TRUE(factory.IsFullScreen(&window));
}

TEST_F(TitleTest, DragMovesWindowAndMaximisedDragSignals)
{
    QSignalSpy moving(title, &Pellix::CFancyTitle::SignalMovingStateChanged);
    QSignalSpy changing(title, &Pellix::CFancyTitle::SignalMoveChangingSize);
    const QPoint start = window.pos();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    // Built by hand so that the move reports the left button held. Moving (30,20) away from the
    // press point shifts the window by the same amount.
    QMouseEvent move(QEvent::MouseMove, QPoint(40, 25), title->mapToGlobal(QPoint(40, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &move);
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(40, 25));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    ASSERT_EQ(moving.count(), 2);
    EXPECT_TRUE(moving.at(0).at(0).toBool());
    EXPECT_FALSE(moving.at(1).at(0).toBool());

    // While the window is maximized, dragging leaves it in place, but each move emits
    // SignalMoveChangingSize.
    factory.ShowMaximized(&window);
    const QPoint maximised = window.pos();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QCoreApplication::sendEvent(title, &move);
    QCoreApplication::sendEvent(title, &move);
    EXPECT_EQ(window.pos(), maximised);
    EXPECT_EQ(changing.count(), 2);

    // With moving turned off, the release of the earlier press plus a new press and release give
    // exactly two moving-state signals, both false.
    title->SetOpenWidgetMoveEnable(false);
    moving.clear();
    QTest::mouseRelease(title, Qt::LeftButton);
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTest::mouseRelease(title, Qt::LeftButton);
    ASSERT_EQ(moving.count(), 2);
    EXPECT_FALSE(moving.at(0).at(0).toBool());
    EXPECT_FALSE(moving.at(1).at(0).toBool());
}

TEST_F(TitleTest, IconLabelFollowsIcon)
{
    // Child labels are found by object name. A non-empty pixmap shows the icon label and an empty
    // one hides it.
    auto* icon = title->findChild<QLabel*>(QStringLiteral("pIconLabel"));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(title->findChild<QLabel*>(QStringLiteral("pTitleLabel")), nullptr);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    title->SetTitleIcon(pixmap);
    EXPECT_FALSE(icon->isHidden());
    title->SetTitleIcon(QPixmap());
    EXPECT_TRUE(icon->isHidden());
    title->SetTitle(QStringLiteral("Camera 1"));
    EXPECT_EQ(title->GetTitle(), QStringLiteral("Camera 1"));
}

}  // namespace
