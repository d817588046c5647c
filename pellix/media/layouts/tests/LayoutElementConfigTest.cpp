/*
 * Unit tests for the layout element config and the map that holds configs by split type. The first
 * test checks that a default cell has an empty type and -1 in every index and span field. It also
 * checks that the virtual window count is the sum of rowSpan × columnSpan over the items, that an
 * index one past the end is ignored, and that a copy outlives a Clear of its source. The second
 * test checks that the map replaces an entry of the same type and lists its entries in ascending
 * type order.
 */
#include "pellix/media/layouts/CLayoutElementConfigMap.h"

#include <gtest/gtest.h>

namespace {

using namespace Pellix;

// Builds a QWidget cell with the given spans; id, row and column keep their default of -1.
struLayoutElementData Cell(int rowSpan, int columnSpan)
{
    struLayoutElementData cell;
    cell.type = "QWidget";
    cell.rowSpan = rowSpan;
    cell.columnSpan = columnSpan;
    return cell;
}

// Returns a heap config; Add hands it to the map, which deletes it when it is replaced or removed.
CLayoutElementConfig* Layout(int type)
{
    auto* layout = new CLayoutElementConfig;
    layout->SetLayoutSplitType(struSplitTypeData::SplitType(type));
    return layout;
}

TEST(CLayoutElementConfig, DefaultsAndItems)
{
    const struLayoutElementData cell;
    EXPECT_TRUE(cell.type.isEmpty());
    for (int value : {cell.id, cell.row, cell.column, cell.rowSpan, cell.columnSpan}) {
        EXPECT_EQ(value, -1);
    }
    CLayoutElementConfig config;
    config.SetLayoutWndCount(9);
    // The window count set above does not feed the virtual count: with no items it is 0.
    EXPECT_EQ(config.GetLayoutVirtualWndCount(), 0);
    config.AddElementItem(Cell(2, 2));
    config.AddElementItem(Cell(1, 1));
    config.AddElementItem(Cell(1, 1));
    // 2×2 + 1×1 + 1×1 = 6.
    EXPECT_EQ(config.GetLayoutVirtualWndCount(), 6);
    // Size() is one past the last index, so the lookup gives null.
    EXPECT_EQ(config.GetElementItem(config.Size()), nullptr);
    // Removing at that index leaves the three items in place.
    config.RemoveElementItem(config.Size());
    EXPECT_EQ(config.Size(), 3);
    // GetElementItem returns a pointer into the config, so this edit changes the count to 3×2 + 1
    // + 1 = 8.
    config.GetElementItem(0)->rowSpan = 3;
    EXPECT_EQ(config.GetLayoutVirtualWndCount(), 8);
    CLayoutElementConfig copy = config;
    // The copy keeps its three items, and Clear leaves the window count of 9 set earlier.
    config.Clear();
    EXPECT_EQ(copy.Size(), 3);
    EXPECT_EQ(config.GetLayoutWndCount(), 9);
}

TEST(CLayoutElementConfigMap, ReplacesDeletesAndOrders)
{
    // The replaced and removed layouts are deleted: the sanitizer build's
    // leak check sees any that are not.
    {
        CLayoutElementConfigMap table;
        table.Add(Layout(100));
        table.Add(Layout(201));
        table.Add(Layout(3));
        auto* newer = Layout(100);
        table.Add(newer);
        EXPECT_EQ(table.Find(struSplitTypeData::SplitType(100)), newer);
        // The vector starts with one null entry and GetAll appends after it, so 4 = 1 + 3 layouts,
        // sorted by type from index 1.
        QVector<CLayoutElementConfig*> all{nullptr};
        table.GetAll(all);
        ASSERT_EQ(all.size(), 4);
        EXPECT_EQ(all[1]->GetLayoutSplitType(), 3);
        EXPECT_EQ(all[2]->GetLayoutSplitType(), 100);
        EXPECT_EQ(all[3]->GetLayoutSplitType(), 201);
        table.Remove(struSplitTypeData::SplitType(3));
        // Removing a type the map does not hold does nothing.
        table.Remove(struSplitTypeData::SplitType(4));
        EXPECT_EQ(table.Find(struSplitTypeData::SplitType(3)), nullptr);
    }
}

}  // namespace
