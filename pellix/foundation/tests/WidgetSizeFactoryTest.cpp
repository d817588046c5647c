/*
 * Tests for CWidgetSizeFactory's maximise, full-screen and restore handling on a frameless
 * top-level window. The factory records the window state and the geometry from before the change
 * as dynamic properties: kStateProperty is 0 for normal, 1 for maximised and 2 for full screen,
 * and kGeometryProperty holds the remembered rectangle. Restoring reads the remembered rectangle
 * back, then clears it and leaves the size fixed. The fixture's helpers read these properties and
 * the window's global client rectangle after each call.
 */
#include "pellix/foundation/CWidgetSizeFactory.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

using Pellix::CWidgetSizeFactory;

// Re-exposes the protected ShowFullScreen and ShowNormal so the tests can call them.
class Factory : public CWidgetSizeFactory {
public:
    using CWidgetSizeFactory::ShowFullScreen;
    using CWidgetSizeFactory::ShowNormal;
};

class WidgetSizeFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(QRect(40, 50, 300, 200));
        window.show();
    }
    // Maps the client origin to global coordinates so the result compares directly with screen
    // rectangles.
    QRect Geometry() const { return QRect(window.mapToGlobal(QPoint(0, 0)), window.size()); }
    int State() const { return window.property(CWidgetSizeFactory::kStateProperty).toInt(); }
    QRect Remembered() const { return window.property(CWidgetSizeFactory::kGeometryProperty).toRect(); }
    bool Fixed() const { return window.minimumSize() == window.maximumSize(); }

    QWidget window;
    Factory factory;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
};

TEST_F(WidgetSizeFactoryTest, FreshWidgetIsNormal)
{
    EXPECT_FALSE(factory.IsMaximized(&window));
    EXPECT_FALSE(factory.IsFullScreen(&window));
    EXPECT_FALSE(factory.IsMaximized(nullptr));
    EXPECT_FALSE(factory.IsMinimized(nullptr));
}

TEST_F(WidgetSizeFactoryTest, MaximiseAndRestoreRoundTrip)
{
    const QRect before = Geometry();
    factory.ShowMaximized(&window);
    EXPECT_TRUE(factory.IsMaximized(&window));
    EXPECT_EQ(State(), 1);
    // The geometry from before the change is stored so a later restore can return to it.
    EXPECT_EQ(Remembered(), before);
    EXPECT_EQ(Geometry(), available);
    EXPECT_TRUE(Fixed());

    // A second maximise changes nothing.
    factory.ShowMaximized(&window);
    // The remembered rectangle is not overwritten with the maximised one.
    EXPECT_EQ(Remembered(), before);

    factory.ShowNormal(&window, QSize());
    EXPECT_FALSE(factory.IsMaximized(&window));
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Geometry(), before);
    EXPECT_TRUE(Remembered().isNull());
    EXPECT_TRUE(Fixed());
    // After a restore the size stays fixed at the restored size.
    EXPECT_EQ(window.maximumSize(), before.size());
}

TEST_F(WidgetSizeFactoryTest, RestoreWithNewSizeKeepsRememberedPosition)
{
    const QRect before = Geometry();
    factory.ShowMaximized(&window);
    factory.ShowNormal(&window, QSize(220, 120));
    // A non-empty size replaces the remembered size but keeps the remembered position.
    EXPECT_EQ(Geometry(), QRect(before.topLeft(), QSize(220, 120)));
}

TEST_F(WidgetSizeFactoryTest, FullScreenRoundTripAndMaximiseOverFullScreen)
{
    const QRect before = Geometry();
    factory.ShowFullScreen(&window);
    EXPECT_TRUE(factory.IsFullScreen(&window));
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Geometry(), screen);
    EXPECT_EQ(Remembered(), before);

    // Maximising a full-screen window proceeds and remembers the full-screen rectangle.
    factory.ShowMaximized(&window);
    EXPECT_TRUE(factory.IsMaximized(&window));
    // Maximising over full screen remembers the full-screen rectangle, so a restore with no size
    // returns to that rectangle.
    EXPECT_EQ(Remembered(), screen);

    factory.ShowNormal(&window, QSize());
    EXPECT_EQ(Geometry(), screen);
    factory.ShowNormal(&window, before.size());
    EXPECT_EQ(State(), 0);
}

TEST_F(WidgetSizeFactoryTest, NormalOnNeverMaximisedWidgetOnlySetsState)
{
    const QRect before = Geometry();
    factory.ShowNormal(&window, QSize());
    EXPECT_EQ(State(), 0);
    // The state property is written even though there is no remembered geometry to restore.
    EXPECT_TRUE(window.property(CWidgetSizeFactory::kStateProperty).isValid());
    EXPECT_EQ(Geometry(), before);
    EXPECT_FALSE(Fixed());
}

TEST_F(WidgetSizeFactoryTest, FullScreenOfParentlessWidgetWithoutOwnScreenOnlyShows)
{
    window.hide();
    const QRect before = Geometry();
    // On a hidden parentless window with false as the second argument, the call is expected only
    // to show the window, leaving its state and geometry unchanged.
    factory.ShowFullScreen(&window, false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(factory.IsFullScreen(&window));
    EXPECT_EQ(Geometry(), before);
}

}  // namespace
