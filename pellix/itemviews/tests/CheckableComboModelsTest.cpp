/*
 * Tests CCheckableModel and CComboBoxModel against QStandardItemModel sources. For the checkable
 * model they cover where check state is stored, which indexes count as checked, and what
 * unchecking, SetAllUnChecked and destruction write back to the source. For the combo model they
 * cover the "All" row placed before a source's rows and how it follows later source edits. Tests
 * that attach a ModelCheck end with EXPECT_NO_TESTER_FAILURES, so any model-consistency complaint
 * gathered during the test fails it.
 */
#include "ModelCheck.h"
#include "pellix/itemviews/CCheckableModel.h"
#include "pellix/itemviews/CComboBoxModel.h"
#include "pellix/itemviews/CItemDataRole.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

#include <memory>

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

namespace {

// Passes only when ModelCheck collected no failures, and prints every collected message, one per
// line, so a single failure shows all of them.
#define EXPECT_NO_TESTER_FAILURES()                                                                                    \
    EXPECT_TRUE(ModelCheck::Failures().isEmpty()) << ModelCheck::Failures().join('\n').toStdString()

// Puts Qt::Checked only in CheckStateDataRole and leaves Qt::CheckStateRole unset, which is the
// split the first test relies on.
QStandardItem* Checked(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setData(int(Qt::Checked), CheckStateDataRole);
    return item;
}

// "P" with children "A" and "B", each with two children; all checked. "Free" has no check data.
std::unique_ptr<QStandardItemModel> CheckedTree()
{
    auto model = std::make_unique<QStandardItemModel>();
    QStandardItem* parent = Checked(QStringLiteral("P"));
    for (const char* name : {"A", "B"}) {
        QStandardItem* child = Checked(QString::fromLatin1(name));
        child->appendRow(Checked(QStringLiteral("%1.1").arg(QLatin1String(name))));
        child->appendRow(Checked(QStringLiteral("%1.2").arg(QLatin1String(name))));
        parent->appendRow(child);
    }
    model->appendRow(parent);
    model->appendRow(new QStandardItem(QStringLiteral("Free")));
    return model;
}

// Gives the display text of each index GetCheckedIndexs returns, in the order it returns them; the
// tests compare against this order.
QStringList CheckedTexts(const CCheckableModel& model)
{
    QStringList out;
    for (const QModelIndex& index : model.GetCheckedIndexs()) {
        out << index.data().toString();
    }
    return out;
}

}  // namespace

TEST(CheckableModel, CheckStateLivesInTheSourceRole)
{
    QStandardItemModel source;
    source.appendRow(new QStandardItem(QStringLiteral("one")));
    auto* own = new QStandardItem(QStringLiteral("own state"));
    own->setData(int(Qt::PartiallyChecked), Qt::CheckStateRole);
    source.appendRow(own);
    CCheckableModel model;
    ModelCheck check(&model);
    // The checker is attached before the source is set, so setting the source and the later row
    // changes at 768 are all observed.
    model.SetSourceModel(&source);

    const QModelIndex first = model.index(0, 0);
    // Row 0 has no data in either role, so the proxy reports no check state at all rather than
    // Unchecked.
    EXPECT_FALSE(model.data(first, Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked))
        << "an item without role 360 shows its source's own state";
    // Writing Qt::CheckStateRole through the proxy lands in the source's CheckStateDataRole, and
    // the source's own Qt::CheckStateRole stays empty.
    ASSERT_TRUE(model.setData(first, int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(source.item(0)->data(CheckStateDataRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(source.item(0)->data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.data(first, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(CheckedTexts(model), QStringList{"one"});
    // Every row must be user-checkable, including one that has no check data yet.
    for (int row = 0; row < model.rowCount(); ++row) {
        EXPECT_TRUE(model.flags(model.index(row, 0)) & Qt::ItemIsUserCheckable);
    }
    // Appends "late" as row 2 and removes it again, so the checker sees an insert and a remove
    // pass through the proxy.
    source.appendRow(new QStandardItem(QStringLiteral("late")));
    source.removeRow(2);
    EXPECT_NO_TESTER_FAILURES();
}

TEST(CheckableModel, CheckedIndexesAndUncheckingASubtree)
{
    auto source = CheckedTree();
    CCheckableModel model;
    ModelCheck check(&model);
    model.SetSourceModel(source.get());
    // The expected order is depth-first, with each parent before its children: P, then A and its
    // two children, then B and its two children; "Free" has no data and is not listed.
    EXPECT_EQ(CheckedTexts(model), (QStringList{"P", "A", "A.1", "A.2", "B", "B.1", "B.2"}));

    // Unchecking P clears P and all six descendants in the source, down to the grandchildren.
    model.SetUnChecked(model.index(0, 0));
    EXPECT_TRUE(CheckedTexts(model).isEmpty());
    QStandardItem* parent = source->item(0);
    EXPECT_EQ(parent->data(CheckStateDataRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(parent->child(1)->child(1)->data(CheckStateDataRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(source->item(1)->data(CheckStateDataRole).isValid()) << "items without check data stay without";
    EXPECT_NO_TESTER_FAILURES();
}

TEST(CheckableModel, SetAllUnCheckedWritesOnlyTheFirstItem)
{
    auto source = CheckedTree();
    // With a data-less row in front, SetAllUnChecked reaches only that row; it has no check data,
    // so none is written and all 7 checked items remain.
    source->insertRow(0, new QStandardItem(QStringLiteral("No data")));
    CCheckableModel model;
    model.SetSourceModel(source.get());
    model.SetAllUnChecked();
    EXPECT_FALSE(source->item(0)->data(CheckStateDataRole).isValid());
    EXPECT_EQ(CheckedTexts(model).size(), 7);

    // Now P is row 0: only P becomes Unchecked, and A, A.1, A.2, B, B.1 and B.2 stay checked,
    // giving 6.
    source->removeRow(0);
    model.SetAllUnChecked();
    EXPECT_EQ(source->item(0)->data(CheckStateDataRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(CheckedTexts(model).size(), 6) << "a plain source does not spread the state to children";
}

// The model is destroyed at the end of this block; afterwards the source items carry Unchecked
// down to the grandchild A.1, while "Free" still has no check data.
TEST(CheckableModel, DestructionUnchecksTheSources)
{
    auto source = CheckedTree();
    {
        CCheckableModel model;
        model.SetSourceModel(source.get());
    }
    EXPECT_EQ(source->item(0)->child(0)->child(0)->data(CheckStateDataRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(source->item(0)->data(CheckStateDataRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(source->item(1)->data(CheckStateDataRole).isValid());
}

// An empty combo model already has one row, "All", with the same tooltip, check data 0 and no
// editable flag.
TEST(ComboBoxModel, AllComesFirst)
{
    CComboBoxModel model;
    ModelCheck check(&model);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex all = model.index(0, 0);
    EXPECT_EQ(all.data().toString(), QStringLiteral("All"));
    EXPECT_EQ(all.data(Qt::ToolTipRole).toString(), QStringLiteral("All"));
    EXPECT_EQ(all.data(CheckStateDataRole).toInt(), 0);
    EXPECT_FALSE(model.flags(all) & Qt::ItemIsEditable);

    QStandardItemModel cameras;
    for (const char* name : {"Gate", "Lobby", "Yard"}) {
        cameras.appendRow(new QStandardItem(QString::fromLatin1(name)));
    }
    // Adding three cameras gives 1 + 3 = 4 rows, with "All" at row 0 and the source rows shifted
    // down by one; GetModelCount is expected to report 2.
    ASSERT_TRUE(model.AddComboBoxModel(&cameras));
    EXPECT_EQ(model.GetModelCount(), 2);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Gate"));
    EXPECT_EQ(model.index(3, 0).data().toString(), QStringLiteral("Yard"));
    // After appending Roof, renaming Gate and removing Lobby, row 1 must read "Main gate", so the
    // combo model follows inserts, edits and removals.
    cameras.appendRow(new QStandardItem(QStringLiteral("Roof")));
    cameras.setData(cameras.index(0, 0), QStringLiteral("Main gate"));
    cameras.removeRow(1);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Main gate"));
    // Clearing the source leaves only the "All" row.
    cameras.clear();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_NO_TESTER_FAILURES();
}
