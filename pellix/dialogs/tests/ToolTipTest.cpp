/*
 * Tests CToolTip's static API: expiry times, placement, staying put, flipping at screen edges,
 * hiding, and palette. TipLabel() finds the shown tip as a visible top-level widget with a known
 * object name. TearDown hides the tip and destroys objects queued for deferred deletion, so each
 * test starts without a tip on screen. Placement is checked against the cursor point plus a fixed
 * offset.
 */
#include "pellix/dialogs/CToolTip.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

using Pellix::CToolTip;

QLabel* TipLabel()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only a visible label counts, so a hidden tip widget that still exists is not taken for
        // the shown tip.
        if (w->objectName() == QLatin1String("ctooltip_label") && w->isVisible()) {
            return qobject_cast<QLabel*>(w);
        }
    }
    return nullptr;
}

class ToolTipTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CToolTip::HideTipImmediately();
        // Runs deferred deletions now, since the tests have no event loop that would run them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
};

TEST_F(ToolTipTest, ExpiryGrowsWithLongTexts)
{
    // The tests fix these values: 150 characters give 10 seconds, while 100 characters and an
    // empty text both get the 8-second minimum.
    EXPECT_EQ(CToolTip::ExpireInterval(QString(150, 'x')), 10000);
    EXPECT_EQ(CToolTip::ExpireInterval(QString(100, 'x')), 8000);
    EXPECT_EQ(CToolTip::ExpireInterval(QString()), 8000);
}

TEST_F(ToolTipTest, ShowPlaceAndHideImmediately)
{
    EXPECT_TRUE(CToolTip::Text().isEmpty() || !CToolTip::IsVisible());
    CToolTip::ShowText(QPoint(100, 100), QStringLiteral("Hello"));
    ASSERT_TRUE(CToolTip::IsVisible());
    EXPECT_EQ(CToolTip::Text(), QStringLiteral("Hello"));
    QLabel* label = TipLabel();
    ASSERT_NE(label, nullptr);
    // The tip sits at the point plus (2, 16): (100, 100) gives (102, 116).
    EXPECT_EQ(label->pos(), QPoint(102, 116));

    // Same text and widget without a rectangle: the tip does not move.
    CToolTip::ShowText(QPoint(150, 150), QStringLiteral("Hello"));
    EXPECT_EQ(label->pos(), QPoint(102, 116));

    CToolTip::HideTipImmediately();
    EXPECT_FALSE(CToolTip::IsVisible());
}

TEST_F(ToolTipTest, RectangleKeepsTipUntilLeft)
{
    QWidget host;
    host.setGeometry(50, 50, 300, 200);
    host.show();
    const QRect rect(0, 0, 100, 50);
    // The rectangle is in host coordinates; while the cursor stays inside it, showing the same
    // text leaves the tip in place.
    CToolTip::ShowText(host.mapToGlobal(QPoint(10, 10)), QStringLiteral("Cell"), &host, rect);
    QLabel* label = TipLabel();
    ASSERT_NE(label, nullptr);
    const QPoint first = label->pos();
    CToolTip::ShowText(host.mapToGlobal(QPoint(60, 30)), QStringLiteral("Cell"), &host, rect);
    EXPECT_EQ(label->pos(), first);
    CToolTip::ShowText(host.mapToGlobal(QPoint(200, 100)), QStringLiteral("Cell"), &host, rect);
    // Leaving the rectangle places the tip again with the usual (2, 16) offset from the new point.
    EXPECT_EQ(label->pos(), host.mapToGlobal(QPoint(200, 100)) + QPoint(2, 16));
}

TEST_F(ToolTipTest, FlipsAtScreenEdgesAndStaysOnScreen)
{
    CToolTip::ShowText(screen.bottomRight() - QPoint(3, 3), QStringLiteral("Edge tip text"));
    QLabel* label = TipLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(screen.contains(label->geometry())) << label->geometry().x() << "," << label->geometry().y();
    const QPoint pos = screen.bottomRight() - QPoint(3, 3);
    // Near the right edge the tip flips to the left of the point. On a 1920-wide screen, pos.x =
    // 1916 and width 80 give x = 1916 + 2 − 4 − 80 = 1834.
    EXPECT_EQ(label->x(), pos.x() + 2 - 4 - label->width());
    // Near the bottom it flips above the point in the same way, with 24 taken off instead of 4.
    EXPECT_EQ(label->y(), pos.y() + 16 - 24 - label->height());
}

TEST_F(ToolTipTest, LeaveHidesAfterDelayActivationAtOnce)
{
    QWidget other;
    CToolTip::ShowText(QPoint(100, 100), QStringLiteral("Leaving"));
    ASSERT_TRUE(CToolTip::IsVisible());
    QEvent leave(QEvent::Leave);
    // The events go to a widget unrelated to the tip, yet the tip still reacts to them.
    QCoreApplication::sendEvent(&other, &leave);
    EXPECT_TRUE(CToolTip::IsVisible());
    // A leave hides the tip only after a delay, so the test polls until it is hidden.
    ASSERT_TRUE(suite::SpinUntil([&] { return !CToolTip::IsVisible(); })) << "never held: !CToolTip::IsVisible()";

    CToolTip::ShowText(QPoint(100, 100), QStringLiteral("Activation"));
    ASSERT_TRUE(CToolTip::IsVisible());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&other, &activate);
    // A window activation hides the tip at once, with no polling.
    EXPECT_FALSE(CToolTip::IsVisible());
}

TEST_F(ToolTipTest, PaletteAppliesToShowingTip)
{
    CToolTip::ShowText(QPoint(100, 100), QStringLiteral("Colours"));
    QLabel* label = TipLabel();
    ASSERT_NE(label, nullptr);
    QPalette palette = CToolTip::Palette();
    palette.setColor(QPalette::ToolTipBase, QColor(1, 2, 3));
    CToolTip::SetPalette(palette);
    EXPECT_EQ(label->palette().color(QPalette::ToolTipBase), QColor(1, 2, 3));
    // A default palette is set back so later tests do not inherit the odd base colour.
    CToolTip::SetPalette(QPalette());
}

}  // namespace
