/*
 * Runs clear and shut-down on an empty, a filled and an already shut-down layer, checking the
 * count and the initialised flag after each.
 */
#include "lirrel/Lirrel.h"

#include <gtest/gtest.h>

TEST(Lirrel, ClearAndUnInitAreHarmlessRepeatedAndInAnyOrder)
{
    Sorvik_UnInit();
    Sorvik_ClearTask();
    Sorvik_UnInit();
    EXPECT_FALSE(Sorvik_IsInitialised());
    EXPECT_GT(Sorvik_AddTask("alarm.wav"), 0);
    Sorvik_AddTask("ding.wav");
    EXPECT_EQ(Sorvik_TaskCount(), 2u);
    Sorvik_ClearTask();
    Sorvik_ClearTask();
    EXPECT_EQ(Sorvik_TaskCount(), 0u);
    // Clearing, unlike Sorvik_UnInit, leaves the layer initialised.
    EXPECT_TRUE(Sorvik_IsInitialised());
    Sorvik_UnInit();
    Sorvik_ClearTask();
    EXPECT_FALSE(Sorvik_IsInitialised());
    EXPECT_EQ(Sorvik_TaskCount(), 0u);
}
