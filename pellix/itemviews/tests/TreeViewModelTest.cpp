/*
 * Google Test cases for CTreeViewItem and CTreeViewModel. They cover column data, flags and column
 * shifts on bare items, then header roles, refusal of bad positions, and runs of row and column
 * changes on a model. The fixture gives every model test two headed columns and two top-level rows
 * built by Row. QSignalSpy counts model signals, so refused calls must announce nothing and
 * accepted ones the expected ranges. Tests that build a ModelCheck end by requiring its collected
 * failures to be empty.
 */
#include "ModelCheck.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CTreeViewItem.h"
#include "pellix/itemviews/CTreeViewModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <type_traits>

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

namespace {

// Column 0 holds the text and column 1 the text plus "-b"; the raw pointer goes straight to
// insertRows in these tests.
CTreeViewItem* Row(const QString& text)
{
    auto* item = new CTreeViewItem;
    item->SetText(0, text);
    item->SetText(1, text + QStringLiteral("-b"));
    return item;
}

struct TreeModelFixture : ::testing::Test {
    TreeModelFixture()
    {
        // Header data on columns 0 and 1 is what gives the model its two columns; tests below also
        // rely on header 0 reading "A".
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("A"));
        model.setHeaderData(1, Qt::Horizontal, QStringLiteral("B"));
        model.insertRows(0, QList<CTreeViewItem*>{Row("r0"), Row("r1")});
    }
    CTreeViewModel model;
};

}  // namespace

TEST(TreeViewItem, ColumnDataAndEditRole)
{
    static_assert(!std::is_copy_constructible<CTreeViewItem>::value, "items own children");
    CTreeViewItem item;
    // A new item has no columns, so even DisplayRole is invalid; setting column 2 then fills in
    // columns 0 and 1, giving a count of 3.
    EXPECT_FALSE(item.data(0, Qt::DisplayRole).isValid());
    item.SetText(2, QStringLiteral("x"));
    EXPECT_EQ(item.ColumnCount(), 3);
    // Every column, the empty ones too, reports the default foreground colour.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(item.data(c, Qt::ForegroundRole).value<QColor>(), QColor(102, 102, 102));
    }
    // EditRole and DisplayRole share one value: edit reads the display text, and an edit write
    // shows up as display.
    EXPECT_EQ(item.data(2, Qt::EditRole).toString(), QStringLiteral("x"));
    item.SetData(2, Qt::EditRole, QStringLiteral("y"));
    EXPECT_EQ(item.data(2, Qt::DisplayRole).toString(), QStringLiteral("y"));
    EXPECT_FALSE(item.SetData(-1, Qt::DisplayRole, 1));
    EXPECT_EQ(item.GetFlags(0), CTreeViewItem::DefaultFlags());
    // Disabling clears only ItemIsEnabled; ItemIsSelectable stays set.
    item.SetEnabled(0, false);
    EXPECT_FALSE(item.GetFlags(0) & Qt::ItemIsEnabled);
    EXPECT_TRUE(item.GetFlags(0) & Qt::ItemIsSelectable);
}

TEST(TreeViewItem, InsertAndRemoveColumnsRecursively)
{
    CTreeViewItem root;
    for (int c = 0; c < 4; ++c) {
        root.SetText(c, QString::number(c));
    }
    // One child at position 0, given text in column 1 so the column shift can be seen in it too.
    root.InsertChildren(0, 1, 4);
    root.Child(0)->SetText(1, QStringLiteral("child1"));
    // Inserting at column 1 moves old column 1 to 2 in the root and in the child, leaving the new
    // column empty; position 6 is past the count of 5 and is refused.
    ASSERT_TRUE(root.InsertColumns(1, 1));
    EXPECT_EQ(root.ColumnCount(), 5);
    EXPECT_FALSE(root.data(1, Qt::DisplayRole).isValid());
    EXPECT_EQ(root.data(2, Qt::DisplayRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(root.Child(0)->data(2, Qt::DisplayRole).toString(), QStringLiteral("child1"));
    EXPECT_FALSE(root.InsertColumns(6, 1));
    ASSERT_TRUE(root.RemoveColumns(1, 1));
    EXPECT_EQ(root.ColumnCount(), 4);
    EXPECT_EQ(root.data(1, Qt::DisplayRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(root.Child(0)->data(1, Qt::DisplayRole).toString(), QStringLiteral("child1"));
    // Removing two children when only one exists is refused.
    EXPECT_FALSE(root.RemoveChildren(0, 2));
    EXPECT_TRUE(root.RemoveChildren(0, 1));
}

TEST_F(TreeModelFixture, HeaderRoles)
{
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // Vertical headers have no text, yet alignment is answered for any section, even 9, well past
    // the two rows.
    EXPECT_EQ(model.headerData(9, Qt::Vertical, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(51, 51, 51));
    model.setHeaderData(0, Qt::Horizontal, 120, HeaderWidthRole);
    // A width given as an int comes back as a double.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, HeaderWidthRole).type(), QVariant::Double);

    QSignalSpy inserted(&model, &QAbstractItemModel::columnsInserted);
    // Header data on column 3 of a two-column model grows it to four columns, with a single
    // columnsInserted covering columns 2 to 3.
    model.setHeaderData(3, Qt::Horizontal, QStringLiteral("D"));
    EXPECT_EQ(model.columnCount(), 4);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 3);
}

TEST_F(TreeModelFixture, FlatTableReportsNoChildrenBelowRows)
{
    ModelCheck check(&model);
    const QModelIndex row0 = model.index(0, 0);
    // Children added on the item itself, outside the model, stay hidden: the model shows top-level
    // rows only and refuses to insert rows under one.
    model.GetItem(row0)->InsertChildren(0, 2, 2);
    EXPECT_FALSE(model.index(0, 0, row0).isValid());
    EXPECT_EQ(model.rowCount(row0), 0);
    EXPECT_FALSE(model.hasChildren(row0));
    EXPECT_FALSE(model.insertRows(0, 1, row0));
    EXPECT_TRUE(ModelCheck::Failures().isEmpty()) << ModelCheck::Failures().join('\n').toStdString();
}

TEST_F(TreeModelFixture, SetDataOnInvalidIndexIsRefused)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // An invalid index is refused without touching the root item's columns or the header text.
    EXPECT_FALSE(model.setData(QModelIndex(), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.RootItem()->ColumnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));

    // Writing an unchanged value still counts as a change: both calls emit dataChanged.
    EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("same")));
    EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("same")));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TreeModelFixture, BadPositionsAnnounceNothing)
{
    QSignalSpy aboutInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy aboutRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy aboutColumns(&model, &QAbstractItemModel::columnsAboutToBeInserted);
    QSignalSpy aboutRemoveColumns(&model, &QAbstractItemModel::columnsAboutToBeRemoved);
    struct Case {
        const char* name;
        std::function<bool()> call;
    };
    // Against two rows and two columns: positions 5, -1 and 3 lie past the end, removing zero rows
    // or rows from 2 is refused, columns 1 to 2 would run to 3, and a null item is refused.
    const std::vector<Case> cases = {
        {"insert rows past end", [&] { return model.insertRows(5, 1); }},
        {"insert rows negative", [&] { return model.insertRows(-1, 1); }},
        {"insert item list past end", [&] { return model.insertRows(3, QList<CTreeViewItem*>{}); }},
        {"insert columns past end", [&] { return model.insertColumns(5, 1); }},
        {"remove no rows", [&] { return model.removeRows(0, 0); }},
        {"remove rows past end", [&] { return model.removeRows(2, 1); }},
        {"remove columns past end", [&] { return model.removeColumns(1, 2); }},
        {"insert null item", [&] { return model.insertRow(static_cast<CTreeViewItem*>(nullptr), 0); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call()) << c.name;
    }
    EXPECT_EQ(aboutInsert.count() + aboutRemove.count() + aboutColumns.count() + aboutRemoveColumns.count(), 0);
}

TEST_F(TreeModelFixture, ChangesPassTheModelTester)
{
    ModelCheck check(&model);
    // Trace: two empty rows at 1 give r0, e, e, r1; "new" is appended at 4; a column at 1 moves
    // "r0-b" to column 2; removing rows 0 to 1 leaves e, r1, new; removing column 1 restores two
    // columns.
    EXPECT_TRUE(model.insertRows(1, 2));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.insertRow(Row("new"), 4));
    EXPECT_TRUE(model.insertColumns(1, 1));
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("r0-b"));
    EXPECT_TRUE(model.removeRows(0, 2));
    EXPECT_TRUE(model.removeColumns(1, 1));
    EXPECT_EQ(model.index(0, 1).data().toString().isEmpty(), true);  // new empty rows
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("new-b"));

    QSignalSpy removedRows(&model, &QAbstractItemModel::rowsRemoved);
    // Removing every column also removes every row, announced by a single rowsRemoved.
    EXPECT_TRUE(model.removeColumns(0, 2));
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(removedRows.count(), 1);

    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("A"));
    model.insertRows(0, QList<CTreeViewItem*>{Row("x")});
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Clear resets the model even when it is already empty, but keeps the header column.
    model.Clear();
    model.Clear();
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_TRUE(ModelCheck::Failures().isEmpty()) << ModelCheck::Failures().join('\n').toStdString();
}
