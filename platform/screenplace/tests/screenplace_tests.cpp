// Places on the screen of a window another program's window holds and then
// moved, as the host moves the video program's window: on a real X server.
#include "screenplace/ScreenPlace.h"

#include "suite/testing/ForeignXHost.h"
#include "suite/testing/SpinUntil.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The host's window is at (100, 80), and the program goes in at (40, 30), giving the origin (140,
// 110). Moving the host to (520, 400) gives (560, 430). Qt still believes the old place, so each
// expected value adds widget offsets to the server's origin.
TEST(ScreenPlace, AnEmbeddedWindowsPointsAreWhereTheServerHasThem)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    suite::ForeignXHost host(QRect(100, 80, 900, 700));
    ASSERT_TRUE(host.IsValid());
    QWidget program;
    program.setWindowFlags(Qt::FramelessWindowHint);
    program.setGeometry(0, 0, 500, 360);
    auto *button = new QWidget(&program);
    button->setGeometry(30, 40, 100, 50);
    program.show();
    ASSERT_TRUE(suite::SpinUntil([&] { return program.windowHandle() && program.windowHandle()->isExposed(); }));
    host.Embed(program.winId(), QPoint(40, 30));
    // Polls because the reparenting is done on the host's connection.
    ASSERT_TRUE(suite::SpinUntil([&] { return host.OriginOf(program.winId()) == QPoint(140, 110); }));
    host.MoveTo(QPoint(520, 400));
    const QPoint origin(560, 430);
    ASSERT_TRUE(suite::SpinUntil([&] { return host.OriginOf(program.winId()) == origin; }));
    // What this is about: Qt was not told.
    ASSERT_NE(program.mapToGlobal(QPoint()), origin);

    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popup.resize(200, 100);
    // The button sits at (30, 40), so the point (5, 6) gives +(35, 46) and the rectangle's (1, 2)
    // gives +(31, 42). The 500x360 window's centre is (249, 179). The 200x100 pop-up's centre is
    // (99, 49), so its top-left is the origin + (150, 130).
    const struct {
        const char *what;
        std::function<QPoint()> asked;
        QPoint expected;
    } cases[] = {
        {"a point of a child", [&] { return screenplace::MapToScreen(*button, QPoint(5, 6)); },
         origin + QPoint(35, 46)},
        {"a rectangle of a child", [&] { return screenplace::MapToScreen(*button, QRect(1, 2, 10, 10)).topLeft(); },
         origin + QPoint(31, 42)},
        {"the window's centre", [&] { return screenplace::WindowCentre(*button); }, origin + QPoint(249, 179)},
        {"a pop-up centred over it",
         [&] {
             // popup.pos() is read back after the move, with no native window for it yet; with no
             // frame yet, the frame size equals the pop-up's size.
             screenplace::CentreOver(popup, *button);
             return popup.pos();
         },
         origin + QPoint(249, 179) - QRect(0, 0, 200, 100).center()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.asked(), c.expected);
    }
}

} // namespace

// The QApplication is created before any test, because the tests make widgets and ask for the
// platform name.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
