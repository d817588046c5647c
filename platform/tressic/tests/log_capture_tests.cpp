// The tests' log capture: captures that overlap (a fixture's and a test's)
// each get every line, and one that goes leaves the others theirs.
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(LogCapture, OverlappingCapturesEachKeepTheirLinesUntilTheyGo)
{
    suite::LogCapture all;
    {
        const suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
        {
            const suite::LogCapture module(suite::LogCapture::OfModule("other"));
            TressicLog(TRESSIC_INFO, "test", "first");
            TressicLog(TRESSIC_WARN, "other", "second");
            EXPECT_EQ(module.Texts(), std::vector<std::string>{"second"});
        }
        // The innermost went first: the others still get every line.
        TressicLog(TRESSIC_WARN, "test", "third");
        EXPECT_EQ(warnings.Texts(), (std::vector<std::string>{"second", "third"}));
    }
    TressicLog(TRESSIC_INFO, "test", "fourth");
    all.Stop();
    TressicLog(TRESSIC_INFO, "test", "after the stop");
    EXPECT_EQ(all.Texts(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
    EXPECT_EQ(all.Text(), "first\nsecond\nthird\nfourth\n");
    EXPECT_EQ(all.LevelOf("second"), TRESSIC_WARN);
    EXPECT_EQ(all.LevelOf("absent"), -1);
    EXPECT_EQ(all.Count("ir"), 2u);
    EXPECT_TRUE(all.Contains("fo", "th"));
    EXPECT_FALSE(all.Contains("first", "th"));

    // A capture made after the others went starts empty and gets lines again.
    const suite::LogCapture later;
    TressicLog(TRESSIC_INFO, "test", "later");
    EXPECT_EQ(later.Texts(), std::vector<std::string>{"later"});
    EXPECT_EQ(all.Size(), 4u);
}

TEST(LogCapture, WaitsForALineOfAnotherThread)
{
    const suite::LogCapture log;
    std::thread writer([] { TressicLog(TRESSIC_WARN, "test", "late line of %s", "the writer"); });
    EXPECT_TRUE(log.WaitFor("late line", "writer"));
    writer.join();
    EXPECT_FALSE(log.WaitFor("never logged", {}, 50));
}
