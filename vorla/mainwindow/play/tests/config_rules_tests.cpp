// The settings dialog's save: the five alarm-type slots and the usage events
// of real changes only.
#include "ConfigSaveRules.h"

#include <gtest/gtest.h>

namespace {
using R = ConfigSaveRules;

// Five slots always come out: missing ones are filled with "0" and ticks past the fifth are
// dropped, so the list "1" to "6" loses "6".
TEST(ConfigSaveRules, SlotsTakeTheFirstFiveTickedTypesAndZeroForEmptySlots)
{
    EXPECT_EQ(R::SlotValues({}), QStringList({"0", "0", "0", "0", "0"}));
    EXPECT_EQ(R::SlotValues({"7", "12"}), QStringList({"7", "12", "0", "0", "0"}));
    EXPECT_EQ(R::SlotValues({"1", "2", "3", "4", "5", "6"}), QStringList({"1", "2", "3", "4", "5"}));
    // Slot keys use the given index as it is, so 4 gives "chk4".
    EXPECT_EQ(R::SlotKey(4), QStringLiteral("chk4"));
}

TEST(ConfigSaveRules, SoundIsOffUnlessOnlyOnIsSelected)
{
    // Only (true, false) turns sound on; neither flag set, or only the second, gives off.
    EXPECT_FALSE(R::SoundChoice(false, false));
    EXPECT_TRUE(R::SoundChoice(true, false));
    EXPECT_FALSE(R::SoundChoice(false, true));
}

TEST(ConfigSaveRules, UsageEventsOnlyForRealChanges)
{
    // Each case holds the folders and sound chosen in the dialog, the stored and saved slot lists,
    // and the event numbers expected, in their expected order.
    struct Case {
        const char *name;
        QString pic, video;
        bool soundNew;
        QStringList stored, saved;
        std::vector<int> picks;
    };
    const QStringList none;
    const std::vector<Case> cases = {
        {"untouched folders are no change", "", "", false, none, {"0", "0", "0", "0", "0"}, {}},
        {"the stored folder chosen again", "/s", "/r", false, none, none, {}},
        {"case counts", "/S", "/r", false, none, none, {91}},
        {"new record folder", "", "/x", false, none, none, {92}},
        {"sound switched", "", "", true, none, none, {93}},
        {"same types in the same slots", "", "", false, {"7", "", "", "", ""}, {"7", "0", "0", "0", "0"}, {}},
        {"types changed", "", "", false, {"7"}, {"8"}, {94}},
        {"everything, in order", "/a", "/b", true, {}, {"1"}, {91, 92, 93, 94}},
    };
    for (const Case &c : cases) {
        // Stored folders are fixed at "/s" and "/r" and sound starts off. So an empty folder means
        // untouched, "/S" differs from "/s" because the match is case-sensitive, and an empty
        // stored slot matches a saved "0".
        R::Change change;
        change.picFolder = c.pic;
        change.storedPicFolder = "/s";
        change.videoFolder = c.video;
        change.storedVideoFolder = "/r";
        change.soundBefore = false;
        change.soundNew = c.soundNew;
        change.storedSlots = c.stored;
        change.newSlots = c.saved;
        EXPECT_EQ(R::Picks(change), c.picks) << c.name;
    }
}
} // namespace
