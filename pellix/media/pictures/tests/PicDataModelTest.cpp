/*
 * Checks CPicDataModel as a map from serials to item pointers that never deletes its items. A
 * lookup of an absent serial returns null and adds nothing, and AddItem and ModifyItem both
 * overwrite or add. Deleting an unknown serial is ignored. Copies, assignments and ClearAll leave
 * the items themselves alive.
 */
#include "pellix/media/pictures/CDataItem.h"
#include "pellix/media/pictures/CPicDataModel.h"

#include <gtest/gtest.h>

namespace {

using namespace Pellix;

TEST(PicDataModel, AbsentSerialsAndReplacedPointers)
{
    CPicDataModel model;
    CDataItem first;
    CDataItem second;
    EXPECT_EQ(model.GetItem(7), nullptr);
    EXPECT_EQ(model.GetItemNum(), 0);  // a lookup adds nothing

    model.AddItem(1, &first);
    model.AddItem(1, &second);  // replaces, first stays alive
    EXPECT_EQ(model.GetItem(1), &second);
    EXPECT_EQ(model.GetItemNum(), 1);

    model.ModifyItem(2, &first);  // modify of an absent serial adds it
    EXPECT_EQ(model.GetItem(2), &first);
    model.DelItem(99);
    EXPECT_EQ(model.GetItemNum(), 2);
    model.DelItem(2);
    EXPECT_EQ(model.GetItemNum(), 1);
}

TEST(PicDataModel, ClearAllKeepsItemsAndCopiesDiverge)
{
    // This item is deleted by the test at the end. By then the model, the copy and the assigned
    // model have all let go of it or still point to it, and none of them has deleted it.
    auto* item = new CDataItem;
    item->InsertPairData(QStringLiteral("camera"), 3);
    CPicDataModel model;
    model.AddItem(5, item);
    CPicDataModel copy(model);
    EXPECT_EQ(copy.GetItem(5), item);

    copy.DelItem(5);
    // A null item is accepted and still counts toward GetItemNum.
    copy.AddItem(6, nullptr);
    EXPECT_EQ(model.GetItem(5), item);
    EXPECT_EQ(model.GetItemNum(), 1);
    EXPECT_EQ(copy.GetItemNum(), 1);

    CPicDataModel assigned;
    assigned = model;
    model.ClearAll();
    EXPECT_EQ(model.GetItemNum(), 0);
    EXPECT_EQ(assigned.GetItem(5), item);
    EXPECT_EQ(item->GetPairData(QStringLiteral("camera")).toInt(), 3);  // still valid
    delete item;
}

}  // namespace
