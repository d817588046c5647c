/*
 * Tests the toolkit box layout's insert and item helpers, the static CLayoutFunction helpers, the
 * centring widget item and the layout element configuration. Each test builds its layout on a
 * stack host widget. It then checks indexes, counts, stretch factors or resulting geometries after
 * the calls.
 */
#include "pellix/foundation/CHBoxLayout.h"
#include "pellix/foundation/CWidgetItem.h"
#include "pellix/media/layouts/CLayoutElementConfig.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>

namespace {

using namespace Pellix;

TEST(CHBoxLayout, InsertRelativeToWidgets)
{
    QWidget host;
    auto* layout = new CHBoxLayout(&host);
    QWidget* w[3];
    for (auto*& x : w) {
        x = new QWidget;
        layout->AddWidget(x);
    }
    auto* inserted = new QWidget;
    // Inserting relative to w[2] puts the new widget at w[2]'s old index 2 and moves w[2] to 3.
    layout->InsertWidget(w[2], inserted, 0, Qt::Alignment());
    EXPECT_EQ(layout->indexOf(inserted), 2);
    EXPECT_EQ(layout->indexOf(w[2]), 3);

    QWidget stranger;
    auto* appended = new QWidget;
    // A reference widget that is not in the layout makes InsertWidget append at the end.
    layout->InsertWidget(&stranger, appended, 0, Qt::Alignment());
    EXPECT_EQ(layout->indexOf(appended), layout->count() - 1);
    // A null reference adds nothing. The count stays at the 5 reached by the three widgets, the
    // insertion and the append, and the new widget is freed through its host parent.
    layout->InsertWidget(static_cast<QWidget*>(nullptr), new QWidget(&host), 0, Qt::Alignment());
    EXPECT_EQ(layout->count(), 5);

    auto* spacer = new QSpacerItem(10, 10);
    // AddItem appends the spacer with stretch 3, and IndexOfItem also finds items that hold no
    // widget.
    layout->AddItem(spacer, 3);
    EXPECT_EQ(layout->stretch(layout->count() - 1), 3);
    EXPECT_EQ(layout->IndexOfItem(spacer), layout->count() - 1);
}

TEST(CLayoutFunction, TakeAndRemoveItems)
{
    QWidget host;
    auto* layout = new CHBoxLayout(&host);
    QPointer<QWidget> a = new QWidget, b = new QWidget;
    layout->AddWidget(a);
    layout->addSpacing(5);
    layout->AddWidget(b);
    layout->AddLayout(new CHBoxLayout);

    QWidget stranger;
    // TakeItem with a widget outside the layout returns null and leaves all four items. With a
    // null widget it returned the spacer here, the first item without a widget; the caller then
    // owns it and deletes it.
    EXPECT_EQ(CLayoutFunction::TakeItem(layout, &stranger), nullptr);
    EXPECT_EQ(layout->count(), 4);
    QLayoutItem* spacer = CLayoutFunction::TakeItem(layout, nullptr);
    ASSERT_NE(spacer, nullptr);
    EXPECT_NE(spacer->spacerItem(), nullptr);
    delete spacer;
    EXPECT_EQ(CLayoutFunction::IndexOfItem(nullptr, nullptr), -1);

    // RemoveAllItem empties the layout without deleting the widgets, as the non-null QPointers
    // show.
    CLayoutFunction::RemoveAllItem(layout);
    EXPECT_EQ(layout->count(), 0);
    EXPECT_FALSE(a.isNull());
    EXPECT_FALSE(b.isNull());
}

TEST(CWidgetItem, CentresOnParentNotCell)
{
    QWidget bar;
    bar.resize(400, 30);
    auto* label = new QLabel(&bar);
    label->setFixedSize(60, 20);
    // The label is 60x20 in a 400x30 bar, so it sits 5 pixels down in both cells. Horizontally,
    // the item chooses between the cell's left edge and a position centred on the bar, as the two
    // cells below show.
    CWidgetItem item(label, Qt::AlignHCenter);
    // A cell in the right half, left of the bar's centre + half width: starts at the cell.
    item.setGeometry(QRect(250, 0, 150, 30));
    EXPECT_EQ(label->geometry(), QRect(250, 5, 60, 20));
    // A cell spanning the centre: centred on the bar.
    item.setGeometry(QRect(100, 0, 300, 30));
    EXPECT_EQ(label->geometry(), QRect(169, 5, 60, 20));
}

TEST(CLayoutElementConfig, CellsAndCounts)
{
    CLayoutElementConfig config;
    // A new config has split type 0. The 201 set below is read back later from the copy.
    EXPECT_EQ(int(config.GetLayoutSplitType()), 0);
    config.SetLayoutName("1+2");
    config.SetLayoutSplitType(struSplitTypeData::SplitType(201));
    config.AddElementItem({"QWidget", 0, 0, 0, 2, 2});
    config.AddElementItem({"QWidget", 1, 0, 2, 1, 1});
    config.AddElementItem({"QSpacerItem", 2, 1, 2, 1, 1});
    // These three cells give a virtual window count of 6. Size() is one past the last index, so
    // getting that index returns null and removing it changes nothing.
    EXPECT_EQ(config.GetLayoutVirtualWndCount(), 6);
    EXPECT_EQ(config.GetElementItem(config.Size()), nullptr);
    config.RemoveElementItem(config.Size());
    EXPECT_EQ(config.Size(), 3);
    config.GetElementItem(1)->id = 9;
    // The copy carries the id changed before copying. Clearing the copy empties only its items,
    // keeps its name and leaves the original's three items.
    CLayoutElementConfig copy(config);
    EXPECT_EQ(copy.GetElementItem(1)->id, 9);
    EXPECT_EQ(int(copy.GetLayoutSplitType()), 201);
    copy.Clear();
    EXPECT_EQ(copy.Size(), 0);
    EXPECT_EQ(copy.GetLayoutName(), "1+2");
    EXPECT_EQ(config.Size(), 3);
}

// Cells of one row laid into a box layout, each cell's column span as its stretch.
TEST(CLayoutElementConfig, RowCellsLaidIntoBoxLayout)
{
    // One row of cells: a widget with column span 2, a spacer and a widget with span 1. In a
    // 400-pixel host with no margins or spacing, stretches 2:1:1 give 200, 100 and 100 pixels, so
    // the second widget starts at x 300.
    CLayoutElementConfig config;
    config.AddElementItem({"QWidget", 0, 0, 0, 1, 2});
    config.AddElementItem({"QSpacerItem", 1, 0, 2, 1, 1});
    config.AddElementItem({"QWidget", 2, 0, 3, 1, 1});

    QWidget host;
    auto* layout = new CHBoxLayout(&host);
    layout->SetLayoutContentsMargins(0, 0, 0, 0);
    layout->SetLayoutSpacing(0);
    QList<QWidget*> windows;
    for (const struLayoutElementData& cell : *config.GetElementItems()) {
        if (cell.type == "QWidget") {
            auto* w = new QWidget;
            w->setMinimumSize(1, 1);
            // The Ignored policy and the 1x1 minimum let the stretch factors alone decide the
            // widths.
            w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            layout->AddItem(new QWidgetItem(w), cell.columnSpan);
            // The widget is parented here because adding a bare QWidgetItem through AddItem does
            // not reparent it.
            w->setParent(&host);
            windows.append(w);
        } else {
            layout->AddItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), cell.columnSpan);
        }
    }
    host.resize(400, 100);
    layout->activate();
    const QRect expected[] = {QRect(0, 0, 200, 100), QRect(300, 0, 100, 100)};
    ASSERT_EQ(windows.size(), 2);
    for (int i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows.at(i)->geometry(), expected[i]) << i;
    }
}

}  // namespace
