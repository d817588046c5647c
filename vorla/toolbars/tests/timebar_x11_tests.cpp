// The time line shown under a pointer that rests, on a real X server: the
// pointer is put where the bar will appear (as a user's hand rests while the
// page changes to playback), then the bar is shown. The time shown stands
// at the pointer and reads the time there, also in a window embedded in
// another program's window that moved without a word to Qt; where the
// pointer is not on the bar, no time shows until it moves there.
#include "CAnimationProgressBar.h"
#include "ToolbarsTestEnv.h"

#include "fontmap/FontMap.h"
#include "suite/testing/ForeignXHost.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/RowName.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

// 2024-05-15 12:00 in the pinned +8 h zone.
constexpr int64_t kNoon = 1715745600;
// 720 pixels across the widest level's 24 hours: two minutes a pixel.
constexpr int kBarWidth = 720;
const QRect kBarPlace(40, 200, kBarWidth, CAnimationProgressBar::kBarHeight);
const QSize kWindowSize(800, 300);

struct RestCase {
    const char *name;
    bool embedded;
    // Where the host moves the embedded window, unknown to Qt.
    QPoint hostShift;
    // Where the pointer rests, in the window.
    QPoint pointer;
    // The time shown then, empty for none.
    const char *shown;
};

void PrintTo(const RestCase &c, std::ostream *out)
{
    *out << c.name;
}

const RestCase kCases[] = {
    // 120 px right of the bar's middle: 16:00 at two minutes a pixel.
    {"own-window", false, QPoint(), QPoint(520, 224), "2024-05-15 16:00:00"},
    // Qt's stale place of the window puts the pointer 150 px further right.
    {"moved-host", true, QPoint(150, 0), QPoint(520, 224), "2024-05-15 16:00:00"},
    // Qt's stale place puts the pointer on the bar; it rests above it.
    {"above-bar-moved-host", true, QPoint(150, 50), QPoint(520, 170), nullptr},
    // On the zoom strip at the bar's right end no time is hovered.
    {"zoom-strip", false, QPoint(), QPoint(710, 236), nullptr},
};

// The last pointer move a widget had, where it had it.
struct MoveSeen : QObject {
    QPoint at{-1, -1};
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            at = static_cast<QMouseEvent *>(event)->pos();
        return false;
    }
};

class TimeBarUnderARestingPointer : public ::testing::TestWithParam<RestCase> {};

TEST_P(TimeBarUnderARestingPointer, ShowsTheTimeWhereThePointerIs)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const RestCase &c = GetParam();
    std::unique_ptr<suite::ForeignXHost> host;
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(QRect(QPoint(100, 100), kWindowSize));
    auto *bar = new CAnimationProgressBar(&window);
    bar->setGeometry(kBarPlace);
    bar->SetCurrentTime(QDateTime::fromSecsSinceEpoch(kNoon));
    bar->hide();
    if (c.embedded) {
        host = std::make_unique<suite::ForeignXHost>(QRect(QPoint(50, 50), kWindowSize + QSize(20, 20)));
        ASSERT_TRUE(host->IsValid());
        const WId id = window.winId();
        host->Embed(id, QPoint(10, 10));
        ASSERT_TRUE(suite::SpinUntil([&] { return host->Holds(id); }));
        window.show();
        ASSERT_TRUE(suite::SpinUntil([&] { return host->IsViewable(id); }));
        // Sized by the host once placed: the program learns where it is.
        for (const QSize size : {kWindowSize + QSize(1, 0), kWindowSize}) {
            host->Resize(id, size);
            ASSERT_TRUE(suite::SpinUntil([&] {
                return window.size() == size && window.mapToGlobal(QPoint()) == host->OriginOf(id);
            })) << "the program does not learn where it is";
        }
        const QPoint moved = host->OriginOf(id) + c.hostShift;
        host->MoveTo(QPoint(50, 50) + c.hostShift);
        ASSERT_TRUE(suite::SpinUntil([&] { return host->OriginOf(id) == moved; })) << "the host did not move";
        QCoreApplication::processEvents();
        ASSERT_EQ(window.mapToGlobal(QPoint()) + c.hostShift, moved) << "the program was told where it is";
    } else {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Away from every window first, then over the window: it has had the
    // pointer's last move before the bar shows.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(10, 10));
    ASSERT_TRUE(suite::SpinUntil([&] { return !window.underMouse(); }));
    MoveSeen seen;
    window.setMouseTracking(true);
    window.installEventFilter(&seen);
    const QPoint rest = host ? host->ToScreen(window.winId(), c.pointer) : window.mapToGlobal(c.pointer);
    QCursor::setPos(rest);
    ASSERT_TRUE(suite::SpinUntil([&] { return seen.at == c.pointer && window.underMouse(); }))
        << "the pointer is not over the window";

    bar->show();
    if (c.shown) {
        ASSERT_TRUE(suite::SpinUntil([&] { return bar->ShowsHoverText(); })) << "no time shows";
        EXPECT_EQ(std::string(c.shown), bar->HoverText().toStdString());
        EXPECT_NEAR(bar->HoverTextRect().center().x(), c.pointer.x() - kBarPlace.x(), 1);
    } else {
        // Shown and painted, the pointer still resting.
        ASSERT_TRUE(suite::SpinUntil([&] { return bar->isVisible() && bar->underMouse(); }))
            << "Qt does not take the pointer to be on the bar";
        QCoreApplication::processEvents();
        EXPECT_FALSE(bar->ShowsHoverText()) << bar->HoverText().toStdString();
    }
    bar->repaint(); // on the screen before the picture is taken
    SaveShot(QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 500).toImage(),
             QStringLiteral("timebar-resting-pointer-%1.png").arg(QLatin1String(c.name)));

    // The pointer moves on the bar: the time follows it (260 px left of the
    // middle, 03:20).
    const QPoint onBar(kBarPlace.x() + 100, kBarPlace.y() + 20);
    const QPoint there = host ? host->ToScreen(window.winId(), onBar) : window.mapToGlobal(onBar);
    QCursor::setPos(there);
    ASSERT_TRUE(suite::SpinUntil([&] { return bar->ShowsHoverText() && bar->HoverText() == "2024-05-15 03:20:00"; }))
        << bar->HoverText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rests, TimeBarUnderARestingPointer, ::testing::ValuesIn(kCases), suite::RowName<RestCase>);

} // namespace

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
