/*
 * Checks that only the first init is kept and logged: the shared state is reset first, and the two
 * later calls return false and add no log line.
 */
#include "stelk/Stelk.h"

#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <gtest/gtest.h>

TEST(Stelk, FirstInitIsRecordedAndLoggedOnceLaterCallsAreHarmless)
{
    stelk::ResetForTest();
    suite::LogCapture log(suite::LogCapture::OfModule("stelk"));
    EXPECT_FALSE(stelk::isInitialised());
    EXPECT_TRUE(stelk::init("zelmclient.1", "127.0.0.1"));
    EXPECT_FALSE(stelk::init("other", "10.0.0.1"));
    // Even empty strings are refused once a value has been recorded, and they leave the first
    // module and address in place.
    EXPECT_FALSE(stelk::init("", ""));
    log.Stop();
    EXPECT_EQ(log.Size(), 1u);
    EXPECT_EQ(stelk::module(), "zelmclient.1");
    EXPECT_EQ(stelk::address(), "127.0.0.1");
}
