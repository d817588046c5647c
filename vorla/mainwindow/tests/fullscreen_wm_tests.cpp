// The play area's way back from full screen under a window manager that
// never lets go of a window it framed (the test's own holding-wm, on the
// test's X server): the area waits for the release no longer than its bound
// and then comes back into the main window, shown, and is told back.
#include "MainWidget.h"

#include "suite/testing/BusyMachine.h"
#include "suite/testing/SpinUntil.h"
#include "wmrelease/CWmRelease.h"

#include <QApplication>
#include <QProcess>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class UnderAManagerThatNeverLetsGo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_wm = std::make_unique<QProcess>();
        s_wm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_wm->start(qEnvironmentVariable("SUITE_BIN_DIR") + "/holding-wm", QStringList());
    }
    static void TearDownTestSuite()
    {
        s_wm->terminate();
        if (!s_wm->waitForFinished(10000))
            s_wm->kill();
        s_wm->waitForFinished(10000);
        s_wm.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_wm->waitForStarted(10000)) << "holding-wm did not start: " << s_wm->errorString().toStdString();
        // It says so once it holds the screen.
        ASSERT_TRUE(suite::SpinUntil(
            [] { return s_wm->canReadLine() || s_wm->waitForReadyRead(10) || s_wm->state() != QProcess::Running; }));
        ASSERT_EQ(s_wm->readLine().trimmed(), QByteArray("managing"));
    }

    static std::unique_ptr<QProcess> s_wm;
};
std::unique_ptr<QProcess> UnderAManagerThatNeverLetsGo::s_wm;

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
    const int boundMs = CWmRelease::kReleaseWaitMs + int(suite::kBusyMachineLateness.count());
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
