// End to end through the harness: the test host embedding the video program
// under its own X server, in a fresh application folder, with the page
// simulator answering.
#include "CE2eHarness.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

TEST(E2eHarness, RunsTheHostAndTheProgramInAFolderOfTheirOwn)
{
    CE2eHarness run;
    ASSERT_TRUE(run.IsValid()) << run.Why().toStdString();
    EXPECT_EQ(run.ReadSetting("Ability", "openSound"), "1") << "written before the start";
    ASSERT_TRUE(run.Start());
    run.Send(R"(init {"response":{"data":{"userName":"u"}}})");
    ASSERT_TRUE(run.WaitForEvent("FireInitResult")) << run.HostStderr().toStdString();
    EXPECT_TRUE(run.VorlaRunning());
    run.Send("status");
    const auto status = run.WaitFor([](const QJsonObject &l) { return l["host"].toString() == "status"; });
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["containers"].toInt(), 1);
    EXPECT_EQ(run.Finish(), 0);
    EXPECT_FALSE(run.VorlaRunning());
    // The program logged into this run's folder, and its pipe lived there.
    EXPECT_FALSE(run.VorlaLog().isEmpty());
}

TEST(E2eHarness, AMissingEventEndsTheWaitAtItsBound)
{
    CE2eHarness run;
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(run.WaitForEvent("NoSuchEvent", 1500));
    EXPECT_EQ(run.Finish(), 0);
}

} // namespace
