// The play area's way back from full screen under a window manager that
// never lets go of a window it framed (the test's own holding-wm, on the
// test's X server): the area waits for the release no longer than its bound
// and then comes back into the main window, shown, and is told back.
#include "MainWidget.h"

#include "suite/testing/BusyMachine.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/WindowManagerRun.h"
#include "wmrelease/CWmRelease.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace {

class UnderAManagerThatNeverLetsGo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_wm.Start(suite::WindowManagerRun::HoldingWm()); }
    static void TearDownTestSuite() { s_wm.Stop(); }
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(s_wm.WaitManaging(&why)) << why.toStdString();
    }

    static suite::WindowManagerRun s_wm;
};
suite::WindowManagerRun UnderAManagerThatNeverLetsGo::s_wm;

TEST_F(UnderAManagerThatNeverLetsGo, TheAreaComesBackOnceTheWaitsBoundHasPassed)
{
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    auto *area = new MainWidget(&mainWindow);
    auto *layout = new QVBoxLayout(&mainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    std::vector<bool> told;
    QObject::connect(area, &MainWidget::SigFullScreenChanged, [&told](bool fullScreen) { told.push_back(fullScreen); });
    mainWindow.show();
    CWmRelease x;
    ASSERT_TRUE(suite::SpinUntil([&] { return x.Check(uint32_t(mainWindow.winId())) == CWmRelease::EState::Managed; }))
        << "the manager does not frame the main window";

    area->EnterFullScreen();
    ASSERT_TRUE(area->isWindow());
    ASSERT_TRUE(suite::SpinUntil([&] { return x.Check(uint32_t(area->winId())) == CWmRelease::EState::Managed; }))
        << "the manager does not frame the full-screen area";
    ASSERT_EQ(told, std::vector<bool>{true});

    area->LeaveFullScreen();
    EXPECT_TRUE(area->IsLeavingFullScreen()) << "withdrawn first";
    // A manager's release is waited for at most a second.
    const int boundMs = 1000 + int(suite::kBusyMachineLateness.count());
    EXPECT_TRUE(suite::SpinUntil([&] { return !area->IsLeavingFullScreen(); }, boundMs))
        << "the area is still hidden " << boundMs << " ms after Escape";
    EXPECT_FALSE(area->isWindow()) << "not back inside the main window";
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->window(), &mainWindow);
    EXPECT_EQ(told, (std::vector<bool>{true, false})) << "the bars are not told that full screen ended";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
