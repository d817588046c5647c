/*
 * Checks CDataObjectMapper, which keeps one value per integer id and writes it into a named
 * property of each QObject mapped to that id. SetMappedValue refuses ids that were never added.
 * AddMapping writes the value the id already holds into the new object at once. Mappings to
 * destroyed objects drop out. Clearing objects keeps the values, and copies and moves carry their
 * own independent values.
 */
#include "pellix/foundation/CDataObjectMapper.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>

using namespace Pellix;

TEST(DataObjectMapper, UnknownIdIsRefused)
{
    CDataObjectMapper mapper;
    EXPECT_FALSE(mapper.SetMappedValue(7, 1));
    EXPECT_FALSE(mapper.GetMappedValue(7).isValid());
}

TEST(DataObjectMapper, ValueReachesEveryObjectAndLateArrivals)
{
    CDataObjectMapper mapper;
    QPushButton first;
    QPushButton second;
    mapper.AddMapping(1, "enabled", &first);
    EXPECT_TRUE(first.isEnabled());  // no value yet, nothing written
    EXPECT_TRUE(mapper.SetMappedValue(1, false));
    EXPECT_FALSE(first.isEnabled());
    mapper.AddMapping(1, "text", &second);  // keeps the entry's own property name
    // second is disabled at once, because id 1 already holds false.
    EXPECT_FALSE(second.isEnabled());
    EXPECT_TRUE(second.text().isEmpty());

    // One guard per object; removing it stops the mirroring.
    mapper.AddMapping(1, "enabled", &second);
    // Adding second again makes no second entry, so one RemoveMapping detaches it fully, and it
    // keeps false after true is written.
    mapper.RemoveMapping(1, &second);
    mapper.SetMappedValue(1, true);
    EXPECT_TRUE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());

    // Unknown names become dynamic properties.
    QObject plain;
    mapper.AddMapping(2, "_qzj_state_", &plain);
    mapper.SetMappedValue(2, QStringLiteral("busy"));
    EXPECT_EQ(plain.property("_qzj_state_").toString(), QStringLiteral("busy"));
}

TEST(DataObjectMapper, DestroyedObjectsAreDropped)
{
    CDataObjectMapper mapper;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    mapper.AddMapping(3, "level", gone.get());
    mapper.AddMapping(3, "level", &kept);
    // gone is destroyed before the next write, yet SetMappedValue still succeeds and reaches kept.
    gone.reset();
    EXPECT_TRUE(mapper.SetMappedValue(3, 5));
    EXPECT_EQ(kept.property("level").toInt(), 5);
    // The object-only overload detaches kept from every id, while id 3 stays known. The write
    // succeeds, but kept stays at 5.
    mapper.RemoveMapping(&kept);
    EXPECT_TRUE(mapper.SetMappedValue(3, 6));
    EXPECT_EQ(kept.property("level").toInt(), 5);
}

TEST(DataObjectMapper, ClearingObjectsKeepsValuesAndCopiesAreIndependent)
{
    CDataObjectMapper mapper;
    QObject object;
    mapper.AddMapping(4, "mode", &object);
    mapper.SetMappedValue(4, 2);
    mapper.ClearAllMappingObjects();
    EXPECT_EQ(mapper.GetMappedValue(4).toInt(), 2);
    QObject again;
    mapper.AddMapping(4, "mode", &again);
    EXPECT_EQ(again.property("mode").toInt(), 2);

    // The copy has its own value store: writing 9 into it leaves the original at 2.
    CDataObjectMapper copy(mapper);
    EXPECT_EQ(copy.GetMappedValue(4).toInt(), 2);
    copy.SetMappedValue(4, 9);
    EXPECT_EQ(mapper.GetMappedValue(4).toInt(), 2);
    EXPECT_EQ(copy.GetMappedValue(4).toInt(), 9);

    CDataObjectMapper moved(std::move(copy));
    EXPECT_EQ(moved.GetMappedValue(4).toInt(), 9);
    moved.RemoveMapping(4);
    EXPECT_FALSE(moved.GetMappedValue(4).isValid());
    // ClearAllMapping removes the ids as well, unlike ClearAllMappingObjects, so id 4 is then
    // refused.
    mapper.ClearAllMapping();
    EXPECT_FALSE(mapper.SetMappedValue(4, 1));
}
