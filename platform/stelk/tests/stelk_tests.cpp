#include "stelk/Stelk.h"

#include "tressic/Tressic.h"

#include <gtest/gtest.h>

TEST(Stelk, FirstInitIsRecordedAndLoggedOnceLaterCallsAreHarmless)
{
    stelk::ResetForTest();
    int lines = 0;
    tressic::SetLogSinkForTest([&](int, const std::string &module, const std::string &) {
        if (module == "stelk")
            ++lines;
    });
    EXPECT_FALSE(stelk::isInitialised());
    EXPECT_TRUE(stelk::init("zelmclient.1", "127.0.0.1"));
    EXPECT_FALSE(stelk::init("other", "10.0.0.1"));
    EXPECT_FALSE(stelk::init("", ""));
    tressic::SetLogSinkForTest(nullptr);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(stelk::module(), "zelmclient.1");
    EXPECT_EQ(stelk::address(), "127.0.0.1");
}
