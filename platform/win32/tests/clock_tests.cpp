/*
 * Checks that the tick count never goes backwards, that a test source can replace it, and that
 * clearing the source brings back the real clock.
 */
#include "win32/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, MonotonicAndInjectable)
{
    uint64_t a = win32::GetTickCount64();
    uint64_t b = win32::GetTickCount64();
    EXPECT_LE(a, b);

    // The low 32 bits are 5, so the 32-bit read drops the high part.
    uint64_t fake = 0x1'0000'0005ull;
    win32::SetTickSourceForTest([&] { return fake; });
    EXPECT_EQ(win32::GetTickCount64(), fake);
    EXPECT_EQ(win32::GetTickCount(), 5u); // the 32-bit form wraps
    fake += 10;
    EXPECT_EQ(win32::GetTickCount64(), 0x1'0000'000Full);
    win32::SetTickSourceForTest(nullptr);
    EXPECT_GE(win32::GetTickCount64(), b);
}
