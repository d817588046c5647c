/*
 * Covers check-state propagation and expand state in CTreeView, and row, column and header
 * handling plus single-click editing in CTableWidget. It also covers DPI scaling in
 * CNewTableWidget. The CheckTreeTest fixture builds a two-level checkable tree in column 0 with a
 * plain second column and attaches the view. Only after that does it start a ModelCheck, which
 * TearDown reads to fail the test on any recorded problem. Check states are written straight into
 * the model, and the view updates related items only while its auto-change switch is on.
 */
#include "ModelCheck.h"
#include "pellix/itemviews/CNewTableWidget.h"
#include "pellix/itemviews/CTableDelegate.h"
#include "pellix/itemviews/CTableWidget.h"
#include "pellix/itemviews/CTreeView.h"
#include "pellix/itemviews/CTreeViewModel.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

namespace {

class CheckTreeTest : public ::testing::Test {
protected:
    // Parent "P" with children "A", "B", "C"; A has a child "A1". All unchecked.
    void SetUp() override
    {
        parent = Make(QStringLiteral("P"));
        for (const char* name : {"A", "B", "C"}) {
            parent->appendRow(Make(QString::fromLatin1(name)));
        }
        parent->child(0)->appendRow(Make(QStringLiteral("A1")));
        model.appendRow({parent, new QStandardItem(QStringLiteral("col 1"))});
        view.setModel(&model);
        // Created last, so building the tree goes unchecked and only the changes the tests make
        // are recorded.
        check = std::make_unique<ModelCheck>(&model);
    }
    void TearDown() override
    {
        EXPECT_TRUE(check->Failures().isEmpty()) << check->Failures().join('\n').toStdString();
        // The checker is dropped while the model and view still exist.
        check.reset();
    }
    static QStandardItem* Make(const QString& text)
    {
        auto* item = new QStandardItem(text);
        // Gives every item an explicit check state for the propagation to read and update.
        item->setData(int(Qt::Unchecked), Qt::CheckStateRole);
        return item;
    }
    static int State(QStandardItem* item) { return item->data(Qt::CheckStateRole).toInt(); }
    void SetState(QStandardItem* item, int state) { item->setData(state, Qt::CheckStateRole); }

    QStandardItemModel model;
    QStandardItem* parent = nullptr;
    CTreeView view;
    std::unique_ptr<ModelCheck> check;
};

}  // namespace

TEST_F(CheckTreeTest, CheckingPropagatesBothWays)
{
    // Checking the parent checks every descendant, down to A1.
    SetState(parent, Qt::Checked);
    for (QStandardItem* item : {parent->child(0), parent->child(1), parent->child(2), parent->child(0)->child(0)}) {
        EXPECT_EQ(State(item), Qt::Checked) << item->text().toStdString();
    }
    // Unchecking one child leaves the parent partial, and unchecking A also unchecks A1. Once all
    // three are unchecked the parent is Unchecked, and a single partial child makes it partial
    // again.
    SetState(parent->child(1), Qt::Unchecked);
    EXPECT_EQ(State(parent), Qt::PartiallyChecked);
    SetState(parent->child(0), Qt::Unchecked);
    EXPECT_EQ(State(parent->child(0)->child(0)), Qt::Unchecked);
    SetState(parent->child(2), Qt::Unchecked);
    EXPECT_EQ(State(parent), Qt::Unchecked);
    SetState(parent->child(1), Qt::PartiallyChecked);
    EXPECT_EQ(State(parent), Qt::PartiallyChecked);
}

TEST_F(CheckTreeTest, ParentStateFromChildrenTable)
{
    struct Case {
        const char* name;
        int a, b, c;
        int parentState;
    };
    // States are 0 unchecked, 1 partial and 2 checked. Worked case: mixed A=2, B=0, C=2, with D
    // added as 2, gives a partial parent.
    const Case cases[] = {
        {"all checked", 2, 2, 2, 2}, {"none checked", 0, 0, 0, 0},          {"mixed", 2, 0, 2, 1},
        {"all partial", 1, 1, 1, 1}, {"partial and unchecked", 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Propagation is off while the states are laid down, so each item keeps exactly the value
        // set. A1 is Checked when A is partial, and otherwise equal to A.
        view.SetAutoChangeCheckbox(false);
        SetState(parent->child(0)->child(0), c.a == 1 ? 2 : c.a);
        SetState(parent->child(0), c.a);
        SetState(parent->child(1), c.b);
        SetState(parent->child(2), c.c);
        SetState(parent, 0);
        view.SetAutoChangeCheckbox(true);
        // A new row of the same state as C makes the view recompute the parent from its children.
        auto* extra = Make(QStringLiteral("D"));
        extra->setData(c.c, Qt::CheckStateRole);
        // Inserting D with C's state triggers the recompute without changing the mix of child
        // states.
        parent->appendRow(extra);
        EXPECT_EQ(State(parent), c.parentState) << c.name;
        // D is removed with propagation off, so the parent's value does not leak into the next
        // case.
        view.SetAutoChangeCheckbox(false);
        parent->removeRow(3);
    }
}

TEST_F(CheckTreeTest, RemovalAndSwitchesAndOtherColumns)
{
    SetState(parent, Qt::Checked);
    // Removing all children of a checked parent leaves it Unchecked.
    parent->removeRows(0, 3);
    EXPECT_EQ(State(parent), Qt::Unchecked);

    parent->appendRow(Make(QStringLiteral("X")));
    view.SetAutoChangeCheckbox(false);
    // With the switch off, checking the parent does not reach its new child.
    SetState(parent, Qt::Checked);
    EXPECT_EQ(State(parent->child(0)), Qt::Unchecked);

    view.SetAutoChangeCheckbox(true);
    QStandardItem* other = model.item(0, 1);
    // A check change in column 1 does not propagate to column 0's children.
    other->setData(int(Qt::Checked), Qt::CheckStateRole);
    EXPECT_EQ(State(parent->child(0)), Qt::Unchecked);
}

TEST_F(CheckTreeTest, ExpandStateOfSubtrees)
{
    CTreeView::ExpandState state = CTreeView::Expanded;
    // B, row 1 under P, has no children, so no state is reported.
    EXPECT_FALSE(view.GetExpandState(state, model.index(1, 0, model.index(0, 0))));
    view.ExpandAll(QModelIndex());
    ASSERT_TRUE(view.GetExpandState(state, QModelIndex()));
    EXPECT_EQ(state, CTreeView::PartiallyExpanded);  // the root counts as collapsed
    ASSERT_TRUE(view.GetExpandState(state, model.index(0, 0)));
    EXPECT_EQ(state, CTreeView::Expanded);
    // Collapsing A alone leaves P partly expanded; CollapseAll then gives Collapsed.
    view.collapse(model.index(0, 0, model.index(0, 0)));
    ASSERT_TRUE(view.GetExpandState(state, model.index(0, 0)));
    EXPECT_EQ(state, CTreeView::PartiallyExpanded);
    view.CollapseAll(QModelIndex());
    ASSERT_TRUE(view.GetExpandState(state, model.index(0, 0)));
    EXPECT_EQ(state, CTreeView::Collapsed);
}

TEST(TableWidget, RowsColumnsAndHeader)
{
    CTableWidget table;
    ModelCheck check(table.model());
    QStandardItemModel other;
    // Setting another model is ignored, and the table keeps its own model.
    table.setModel(&other);
    EXPECT_EQ(table.model(), table.TableModel());

    table.SetColumnCount(3);
    // New header labels are the column numbers as text.
    EXPECT_EQ(table.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("2"));
    // AddBottomLevelItem returns the new row index, while AddTopLevelItem returns success.
    EXPECT_EQ(table.AddBottomLevelItem(), 0);
    EXPECT_TRUE(table.AddTopLevelItem());
    EXPECT_EQ(table.TopLevelItemCount(), 2);
    table.AddBottomLevelItem();
    EXPECT_EQ(table.AddBottomLevelItem(), 3);
    // With four rows, index 4 is rejected with -1, while 0 inserts at the top, giving five rows.
    EXPECT_EQ(table.InsertItem(4), -1);
    EXPECT_EQ(table.InsertItem(0), 0);
    EXPECT_EQ(table.TopLevelItemCount(), 5);

    // A column far past the count is ignored. The next column, 3, is added on demand, and its text
    // is also returned as the tooltip.
    table.SetText(0, 5, QStringLiteral("far"));
    EXPECT_EQ(table.model()->columnCount(), 3);
    table.SetText(0, 3, QStringLiteral("next"));
    EXPECT_EQ(table.model()->columnCount(), 4);
    EXPECT_EQ(table.GetText(0, 3), QStringLiteral("next"));
    EXPECT_EQ(table.GetUserDefineData(0, 3, Qt::ToolTipRole).toString(), QStringLiteral("next"));
    // An out-of-range row reads back empty text.
    EXPECT_TRUE(table.GetText(9, 0).isEmpty());

    // Leading spaces are trimmed from the label, and the header check state reads 2, Qt::Checked.
    table.SetHeaderLabel(1, QStringLiteral("  Name"));
    table.SetHeaderCheckState(1, true);
    EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal, Qt::CheckStateRole).toInt(), 2);

    // Out-of-range rows fail. Removing row 4 succeeds once, then fails with four rows left.
    EXPECT_FALSE(table.SetCheckState(9, 0, true));
    EXPECT_TRUE(table.RemoveItem(4));
    EXPECT_FALSE(table.RemoveItem(4));
    // TakeBottomLevelRow drops the last row. On the empty table after Clear, it still leaves the
    // checker without failures.
    table.TakeBottomLevelRow();
    EXPECT_EQ(table.TopLevelItemCount(), 3);
    table.Clear();
    EXPECT_EQ(table.TopLevelItemCount(), 0);
    table.TakeBottomLevelRow();
    EXPECT_TRUE(check.Failures().isEmpty()) << check.Failures().join('\n').toStdString();
}

TEST(TableWidget, EditableCellOpensOnSinglePress)
{
    CTableWidget table;
    table.SetColumnCount(2);
    table.AddBottomLevelItem();
    table.AddBottomLevelItem();
    table.SetText(0, 0, QStringLiteral("edit me"));
    table.SetText(1, 0, QStringLiteral("read only"));
    // Row 0 gains the editable flag and row 1 loses it, so the same single click can be compared
    // on each.
    table.SetFlags(0, 0, table.GetFlags(0, 0) | Qt::ItemIsEditable);
    table.SetFlags(1, 0, table.GetFlags(1, 0) & ~Qt::ItemIsEditable);
    table.resize(400, 200);
    table.show();
    const QRect readOnly = table.visualRect(table.GetIndex(1, 0));
    // A single click on the read-only cell opens no editor.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, readOnly.center());
    EXPECT_EQ(table.indexWidget(table.GetIndex(1, 0)), nullptr);
    EXPECT_EQ(table.viewport()->findChild<QLineEdit*>(), nullptr);
    const QRect editable = table.visualRect(table.GetIndex(0, 0));
    // A single click on the editable cell opens a line editor, with no double click needed.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, editable.center());
    EXPECT_NE(table.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST(NewTableWidget, ScalesNinetySixDpiLengths)
{
    // Lengths given at 96 DPI are scaled by dpi / 96 with the fraction dropped. For example, 37 ×
    // 144 / 96 = 55.5 gives 55, and 31 × 120 / 96 = 38.75 gives 38.
    EXPECT_EQ(CNewTableWidget::ScaleToDpi(37, 96), 37);
    EXPECT_EQ(CNewTableWidget::ScaleToDpi(37, 144), 55);
    EXPECT_EQ(CNewTableWidget::ScaleToDpi(31, 120), 38);
    CNewTableWidget table;
    table.setRowCount(1);
    table.setColumnCount(1);
    // A width set as 96 is stored scaled to the widget's logical horizontal DPI.
    table.setColumnWidth(0, 96);
    QWidget probe;
    EXPECT_EQ(table.columnWidth(0), CNewTableWidget::ScaleToDpi(96, probe.logicalDpiX()));
}
