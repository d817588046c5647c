/*
 * Exercises suite::HandleTable in four ways: counted one-byte handles that wrap past their top,
 * numbered slots capped by a constructor limit, the Take/Find lifetime of a stored object, and
 * caller-chosen string keys. Each test builds its own table, and most add objects through AddItem,
 * whose factory ignores the handle it is given.
 */
#include "suite/HandleTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Item {
    int value = 0;
};

// Each Item added here keeps value 0, which the slot test reads back from Take.
template <typename Handle> bool AddItem(suite::HandleTable<Item, Handle> &table, Handle *handle)
{
    return table.Add([](Handle) { return std::make_shared<Item>(); }, handle);
}

} // namespace

TEST(HandleTableTest, CountedHandlesSkipZeroAndLiveOnesWhenWrapping)
{
    // A one-byte handle makes the wrap reachable: 255 handles fit, 0 never.
    suite::HandleTable<Item, unsigned char> table;
    unsigned char h = 0;
    for (int i = 1; i <= 255; ++i) {
        ASSERT_TRUE(AddItem(table, &h));
        EXPECT_EQ(h, i);
    }
    EXPECT_FALSE(AddItem(table, &h)) << "every handle in use";
    ASSERT_NE(table.Take(7), nullptr);
    ASSERT_NE(table.Take(3), nullptr);
    // The counter has wrapped past 255, skipped 0 and the live 1 and 2, and lands on 3; the next
    // search goes on from 4 and finds 7.
    ASSERT_TRUE(AddItem(table, &h));
    EXPECT_EQ(h, 3);
    ASSERT_TRUE(AddItem(table, &h));
    EXPECT_EQ(h, 7);
    EXPECT_EQ(table.Size(), 255u);
}

TEST(HandleTableTest, SlotsGiveTheLowestFreeOneUpToTheLimit)
{
    // With the limit 3, slots run from 0 to 2 and a fourth Add fails.
    suite::HandleTable<Item, int> table(3);
    int h = -1;
    for (int expected : {0, 1, 2}) {
        ASSERT_TRUE(AddItem(table, &h));
        EXPECT_EQ(h, expected);
    }
    EXPECT_FALSE(AddItem(table, &h));
    EXPECT_EQ(table.Take(1)->value, 0);
    EXPECT_EQ(table.Find(1), nullptr);
    EXPECT_EQ(table.Take(1), nullptr) << "already taken";
    ASSERT_TRUE(AddItem(table, &h));
    // The freed slot 1 is handed out again as the lowest free one.
    EXPECT_EQ(h, 1);
}

TEST(HandleTableTest, TakenObjectLivesOnWithItsHoldersAndMakeSeesItsHandle)
{
    suite::HandleTable<Item, unsigned int> table;
    unsigned int h = 0;
    ASSERT_TRUE(table.Add(
        [](unsigned int handle) {
            auto item = std::make_shared<Item>();
            // The first counted handle is 1, so the stored value is 10.
            item->value = int(handle) * 10;
            return item;
        },
        &h));
    auto held = table.Find(h);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->value, 10);
    EXPECT_EQ(table.Take(h), held);
    EXPECT_EQ(table.Find(h), nullptr);
    EXPECT_EQ(held->value, 10);
    EXPECT_EQ(table.Size(), 0u);
}

TEST(HandleTableTest, CallerChosenKeysAreFoundByEqualTextAndNotReplaced)
{
    suite::HandleTable<Item, std::string> table;
    auto first = std::make_shared<Item>();
    EXPECT_TRUE(table.Insert("s-1", first));
    EXPECT_FALSE(table.Insert("s-1", std::make_shared<Item>()));
    const std::string copy = "s-1";
    // A different pointer with the same text finds the entry, so keys compare by content.
    EXPECT_EQ(table.Find(copy.c_str()), first);
    EXPECT_TRUE(table.Insert("s-2", std::make_shared<Item>()));
    const auto objects = table.Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], first);
}
