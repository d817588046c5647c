// The main window in the test process, linked over a real pipe to the
// in-process fixture that plays the host and the page.
#include "InProcessWindow.h"

#include "proto/Commands.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

TEST_F(InProcessWindow, ShowWindowCommandBringsTheStartUpReport)
{
    ASSERT_TRUE(m_host.Send(ocx::kCmdShowWindow));
    const QJsonObject init = m_host.WaitForEvent("FireInitResult");
    ASSERT_FALSE(init.isEmpty());
    EXPECT_TRUE(init["arguments"].toObject()["bSuccess"].toBool());
}

// Commands that are no JSON, or JSON of the wrong shape, reach the window
// like any other and are taken (the pipe answers), never crash it.
TEST_F(InProcessWindow, MalformedPageCommandsAreTaken)
{
    const QString texts[] = {"", "not json", "[1,2]", R"({"funcName":5})", R"({"funcName":"Init","arguments":7})"};
    for (const QString &text : texts)
        EXPECT_TRUE(m_host.SendPageText(text)) << text.toStdString();
    ASSERT_TRUE(m_host.Send(ocx::kCmdShowWindow));
    EXPECT_FALSE(m_host.WaitForEvent("FireInitResult").isEmpty());
}

// The window goes while its sender still has events that a slow host has not
// answered: the sender is stopped before the link is deleted, so nothing is
// sent through a freed link and the destructor does not wait out the queue.
TEST_F(InProcessWindow, DestroyedWhileASlowHostHoldsQueuedEvents)
{
    ASSERT_TRUE(m_host.Send(ocx::kCmdShowWindow));
    ASSERT_FALSE(m_host.WaitForEvent("FireInitResult").isEmpty());
    m_host.SetAnswerDelayMs(400);
    for (int i = 0; i < 50; ++i)
        m_window->SendRequestToWeb(QStringLiteral(R"({"eventName":"Queued%1","arguments":{}})").arg(i));
    QElapsedTimer timer;
    timer.start();
    m_window.reset();
    EXPECT_LT(timer.elapsed(), 50 * 400 / 2) << "the destructor waited for the host to answer the whole queue";
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The window reads the fixture's pipe id from the application's arguments.
    char **args = CInProcessHost::ApplicationArguments(argc, argv);
    QApplication app(argc, args);
    return RUN_ALL_TESTS();
}
