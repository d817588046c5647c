/*
 * Tests the tool bar's overflow with gtest. The fixture gives the bar eight fixed 40 × 24 centre
 * buttons, so each costs 41 pixels against the bar width minus 18, and Places() reports which
 * frame each button sits in. The first three tests do not check the platform. The on-screen tests
 * move the real cursor and check screen positions, so they skip on the offscreen platform.
 */
#include "pellix/media/playwnd/CPlayWndToolBar.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

using Pellix::CPlayWndToolBar;

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 8; ++i) {
            auto* button = new QToolButton(&bar);
            button->setObjectName(QString::number(i));
            button->setFixedSize(40, 24);
            center.append(button);
        }
        bar.AddWidgets(CPlayWndToolBar::Center, center);
    }

    // Where each centre button sits: 'r' in the row, 'p' in the pop-up.
    QString Places() const
    {
        QString places;
        for (QWidget* button : center) {
            // Placement is read from the parent widget, because adding a button to the row or a
            // panel row reparents it into that row's frame.
            const QString parent = button->parentWidget()->objectName();
            places += parent == "m_pFrameToolBtns" ? 'r' : parent == "m_pFrameExtendTop" ? 'p' : '?';
        }
        return places;
    }

    void Width(int width)
    {
        bar.resize(width, 40);
        // Lets the resize reach resizeEvent, and so LayoutAll, before the caller checks anything.
        QCoreApplication::processEvents();
    }

    CPlayWndToolBar bar;
    QList<QWidget*> center;
};

TEST_F(ToolBarTest, OverflowMovesButtonsIntoThePanel)
{
    bar.show();
    struct Case {
        int width;
        const char* places;
        bool more;
    };
    // At 300, 282 pixels are available: six buttons fit (246) and the seventh fails at 287. At
    // 278, 260 are available, and 246 + 25 > 260 pulls the sixth back. At 600 all eight fit, so
    // More stays hidden.
    const Case cases[] = {{300, "rrrrrrpp", true}, {278, "rrrrrppp", true}, {600, "rrrrrrrr", false}};
    for (const Case& c : cases) {
        Width(c.width);
        EXPECT_EQ(Places(), QString(c.places)) << c.width;
        EXPECT_EQ(!bar.GetExtendButton()->isHidden(), c.more) << c.width;
    }
    Width(300);
    // The 18-pixel reserve plus two buttons at minimum width 40 and one pixel each; a single panel
    // row is 31 high.
    EXPECT_EQ(bar.GetExtendWnd()->size(), QSize(18 + 2 * 41, 31));
    EXPECT_EQ(bar.GetExtendButton()->size(), QSize(24, 24));
    EXPECT_EQ(bar.minimumHeight(), 26);
}

TEST_F(ToolBarTest, LeftGroupOverflowFillsTheLowerRow)
{
    QList<QWidget*> left;
    for (int i = 0; i < 8; ++i) {
        auto* button = new QToolButton(&bar);
        button->setFixedSize(40, 24);
        left.append(button);
    }
    bar.AddWidgets(CPlayWndToolBar::Left, left);
    bar.show();
    Width(300);
    EXPECT_EQ(Places(), "rrrrrrpp");  // the left group is off: only the centre counts
    bar.SetLeftGroupShown(true);
    QCoreApplication::processEvents();
    // With the left group on, six left buttons fit and the seventh starts the lower panel row; the
    // centre group then goes wholly to the upper row.
    EXPECT_EQ(left[5]->parentWidget()->objectName(), "m_pFrameToolBtns");
    EXPECT_EQ(left[6]->parentWidget()->objectName(), "m_pFrameExtendBottom");
    EXPECT_EQ(Places(), "pppppppp");
    EXPECT_EQ(bar.GetExtendWnd()->height(), 57);
    bar.SetLeftGroupShown(false);
    EXPECT_TRUE(left[0]->isHidden());
}

TEST_F(ToolBarTest, ExtraWidgetsOrder)
{
    QList<QWidget*> left{new QToolButton(&bar)};
    bar.AddWidgets(CPlayWndToolBar::Left, left);
    auto* first = new QToolButton(&bar);
    auto* last = new QToolButton(&bar);
    bar.AddExtraWidgets(CPlayWndToolBar::Left, first);
    bar.AddExtraWidgets(CPlayWndToolBar::Center, last);
    // An unknown side and a null widget are both ignored.
    bar.AddExtraWidgets(CPlayWndToolBar::Side(7), new QToolButton(&bar));
    bar.AddExtraWidgets(CPlayWndToolBar::Center, nullptr);
    bar.SetLeftGroupShown(true);
    bar.show();
    Width(900);
    auto* row = bar.findChild<QHBoxLayout*>("hlayoutToolBtns");
    ASSERT_NE(row, nullptr);
    // The prepended widget leads the row, and the appended centre widget follows the last fixture
    // button.
    EXPECT_EQ(row->indexOf(first), 0);
    EXPECT_EQ(row->indexOf(left[0]), 1);
    EXPECT_EQ(row->indexOf(last), row->indexOf(center.last()) + 1);
}

bool OnScreen() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

TEST_F(ToolBarTest, OnScreenPanelOpensAboveNearTheBottom)
{
    if (!OnScreen()) {
        GTEST_SKIP() << "needs a window system";
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    bar.setWindowFlags(Qt::FramelessWindowHint);
    // Near the bottom right of the screen the panel cannot open below More, so it has to open
    // above.
    bar.setGeometry(screen.right() - 400, screen.bottom() - 50, 300, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // More appears only after the on-screen layout pass finds an overflow.
    ASSERT_TRUE(suite::SpinUntil([&] { return !bar.GetExtendButton()->isHidden(); }));
    static_cast<QToolButton*>(bar.GetExtendButton())->click();
    QWidget* panel = bar.GetExtendWnd();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QPoint buttonTop = bar.GetExtendButton()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(panel->geometry().bottom() + 1, buttonTop.y());
    EXPECT_LE(panel->geometry().right(), screen.right());
    // Its right edge one pixel left of the button's right edge.
    EXPECT_EQ(panel->geometry().right() + 1, bar.GetExtendButton()->mapToGlobal(QPoint(23, 0)).x());
}

TEST_F(ToolBarTest, OnScreenLeavingThePanel)
{
    if (!OnScreen()) {
        GTEST_SKIP() << "needs a window system";
    }
    bar.setWindowFlags(Qt::FramelessWindowHint);
    bar.setGeometry(200, 200, 300, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QWidget* panel = bar.GetExtendWnd();
    // Moves the real cursor, waits until it lands, then sends Leave straight to the panel so the
    // bar's event filter runs.
    auto leave = [&](const QPoint& global) {
        QCursor::setPos(global);
        ASSERT_TRUE(suite::SpinUntil([&] { return QCursor::pos() == global; }));
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(panel, &event);
    };
    static_cast<QToolButton*>(bar.GetExtendButton())->click();
    ASSERT_TRUE(panel->isVisible());
    // Leaving onto the bar closes only the panel.
    leave(bar.mapToGlobal(QPoint(20, 20)));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(bar.isVisible());

    static_cast<QToolButton*>(bar.GetExtendButton())->click();
    ASSERT_TRUE(panel->isVisible());
    // A point outside the bar's 200,200 to 500,240 area hides the bar as well.
    leave(QPoint(900, 700));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(bar.isVisible());
}

}  // namespace
