/*
 * Tests that CCombination_Model stacks the top-level rows of several source models into one tree,
 * in the order they were added or inserted, optionally beneath the single row of a root model. The
 * tests also check that the tree follows source inserts, removals, moves, layout changes, resets
 * and destruction. Most tests build sources with the helpers below, attach a ModelCheck tester to
 * the combined model, call CheckInvariants after every change and end by asserting the tester
 * recorded no failures. The key mapping test checks how a (column, role) request is redirected to
 * another column and role. The last test replays a seeded random run of changes while a live view
 * reads the model.
 */
#include "ModelCheck.h"
#include "pellix/itemviews/CAbstractItemView.h"
#include "pellix/itemviews/CCombination_Model.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "suite/testing/TestSeed.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>

#include <memory>

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

namespace {

// Builds a flat or two-level standard model: Source("a", 3, 2) gives top rows a0, a1, a2, each
// with two children such as a1.0 and a1.1; with children at 0 the rows have none.
std::unique_ptr<QStandardItemModel> Source(const QString& prefix, int rows, int children = 0)
{
    auto model = std::make_unique<QStandardItemModel>();
    for (int r = 0; r < rows; ++r) {
        auto* item = new QStandardItem(QStringLiteral("%1%2").arg(prefix).arg(r));
        for (int c = 0; c < children; ++c) {
            item->appendRow(new QStandardItem(QStringLiteral("%1%2.%3").arg(prefix).arg(r).arg(c)));
        }
        model->appendRow(item);
    }
    return model;
}

// Collects the column-0 display text of every row directly under parent, one level only, so a test
// can compare a whole level with one string list.
QStringList TopTexts(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        out << model.index(r, 0, parent).data().toString();
    }
    return out;
}

// The model's own invariants, checked after every operation.
#define EXPECT_SOUND(model) EXPECT_TRUE((model).CheckInvariants())

// On failure the message lists the tester's recorded failures one per line, so it shows what the
// combined model got wrong.
#define EXPECT_NO_TESTER_FAILURES()                                                                                    \
    EXPECT_TRUE(ModelCheck::Failures().isEmpty()) << ModelCheck::Failures().join('\n').toStdString()

}  // namespace

TEST(ModelKeyMapping, ExactEntryWinsOverWildcards)
{
    CModelKeyMapping mapping;
    // The first two arguments are the key (column, role) and the last two the target; -1 as the
    // column matches any column for role 9 and redirects it to column 2, role 9.
    mapping.AddMapping(-1, 9, 2, 9);
    mapping.AddMapping(3, 9, 1, 0);
    int column = -7;
    int role = -7;
    // An exact entry for column 3 takes priority over the wildcard, so role 9 of column 3 goes to
    // column 1, role 0.
    ASSERT_TRUE(mapping.GetMapping(3, 9, column, role));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(role, 0);
    ASSERT_TRUE(mapping.GetMapping(5, 9, column, role));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(role, 9);
    column = role = -7;
    // Nothing is registered for role 0, so the lookup fails and both outputs keep their sentinel
    // values.
    EXPECT_FALSE(mapping.GetMapping(5, 0, column, role));
    EXPECT_EQ(column, -7);
    EXPECT_EQ(role, -7);

    CCombination_Model combined;
    // qobject_cast only succeeds if the combined model's meta-object lists CModelKeyMapping as a
    // base, which this checks.
    EXPECT_EQ(qobject_cast<CModelKeyMapping*>(&combined), static_cast<CModelKeyMapping*>(&combined));
}

TEST(CombinationModel, ConcatenatesSourcesAndMapsBothWays)
{
    CCombination_Model combined;
    auto a = Source("a", 3, 2);
    auto b = Source("b", 2);
    EXPECT_FALSE(combined.AddModel(a.get()));  // needs columns first
    combined.SetColumnCount(2);
    EXPECT_SOUND(combined);
    EXPECT_EQ(combined.columnCount(), 2);
    // Attached before the sources are added, so the tester observes those additions too.
    ModelCheck check(&combined);
    ASSERT_TRUE(combined.AddModel(a.get()));
    EXPECT_SOUND(combined);
    ASSERT_TRUE(combined.AddModel(b.get()));
    EXPECT_SOUND(combined);
    // A source that is already present is refused; the row list below shows b listed once.
    EXPECT_FALSE(combined.AddModel(b.get()));
    EXPECT_EQ(TopTexts(combined), (QStringList{"a0", "a1", "a2", "b0", "b1"}));
    EXPECT_EQ(combined.columnCount(combined.index(0, 0)), 2);

    // Rows concatenate in source order: a has three rows, so b's row 1 lands at combined row 3 + 1
    // = 4, at top level.
    const QModelIndex b1 = combined.MapFromSource(b->index(1, 0));
    EXPECT_EQ(b1.row(), 4);
    EXPECT_FALSE(b1.parent().isValid());
    EXPECT_EQ(combined.MapToSource(combined.index(3, 0)), b->index(0, 0));
    EXPECT_EQ(combined.GetModelByProxyIndex(combined.index(3, 0)), b.get());
    // Children of a source row are mapped too: combined row 1 is a1, whose children are a1.0 and
    // a1.1.
    EXPECT_EQ(TopTexts(combined, combined.index(1, 0)), (QStringList{"a1.0", "a1.1"}));
    EXPECT_EQ(combined.index(1, 0, combined.index(1, 0)).parent(), combined.index(1, 0));
    // Column 1 exists in the combined model but the sources have no data there.
    EXPECT_TRUE(combined.index(0, 1).isValid());
    EXPECT_FALSE(combined.index(0, 1).data().isValid());
    // Inserting or removing rows through the combined model itself is refused.
    EXPECT_FALSE(combined.insertRows(0, 1));
    EXPECT_FALSE(combined.removeRows(0, 1));

    // Clearing the log first makes the check below see only what these two mapping calls report.
    ModelCheck::Messages().clear();
    QStandardItemModel other;
    // Both an invalid and a valid index of a foreign model map to an invalid index, and the log
    // then holds a wrong-model message.
    EXPECT_FALSE(combined.MapToSource(other.index(0, 0)).isValid());
    other.appendRow(new QStandardItem("x"));
    EXPECT_FALSE(combined.MapToSource(other.index(0, 0)).isValid());
    EXPECT_TRUE(ModelCheck::Messages().join('\n').contains("index from wrong model"));

    auto c = Source("c", 4);
    QSignalSpy inserted(&combined, &QAbstractItemModel::rowsInserted);
    // Inserting c's four rows at position 0 emits a single rowsInserted for rows 0 to 3 and pushes
    // a0 down to row 4.
    ASSERT_TRUE(combined.InsertModel(0, c.get()));
    EXPECT_SOUND(combined);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 3);
    EXPECT_EQ(combined.index(4, 0).data().toString(), QStringLiteral("a0"));

    QSignalSpy removed(&combined, &QAbstractItemModel::rowsRemoved);
    // The order is now c (rows 0 to 3), a (4 to 6), b (7 to 8), so removing b announces rows 7 to
    // 8 in one signal.
    ASSERT_TRUE(combined.RemoveModel(b.get()));
    EXPECT_SOUND(combined);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 7);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 8);
    EXPECT_NO_TESTER_FAILURES();
}

TEST(CombinationModel, FollowsSourceInsertsRemovesAndMoves)
{
    CCombination_Model combined;
    combined.SetColumnCount(1);
    EXPECT_SOUND(combined);
    auto a = Source("a", 2, 2);
    auto b = Source("b", 2, 1);
    ModelCheck check(&combined);
    combined.AddModel(a.get());
    EXPECT_SOUND(combined);
    combined.AddModel(b.get());
    EXPECT_SOUND(combined);

    // A source insert shifts the rows after it: a-new lands at combined row 1 and a1 moves down.
    a->insertRow(1, new QStandardItem("a-new"));
    EXPECT_SOUND(combined);
    EXPECT_EQ(TopTexts(combined), (QStringList{"a0", "a-new", "a1", "b0", "b1"}));
    // A child appended under b0, combined row 3 here, appears among that row's children.
    b->item(0)->appendRow(new QStandardItem("b0.new"));
    EXPECT_SOUND(combined);
    EXPECT_EQ(TopTexts(combined, combined.index(3, 0)), (QStringList{"b0.0", "b0.new"}));
    // Removing a0 moves every later row up by one, so b0 becomes combined row 2 and keeps its
    // children.
    a->removeRow(0);
    EXPECT_SOUND(combined);
    EXPECT_EQ(TopTexts(combined), (QStringList{"a-new", "a1", "b0", "b1"}));
    EXPECT_EQ(TopTexts(combined, combined.index(2, 0)), (QStringList{"b0.0", "b0.new"}));
    b->item(0)->removeRow(0);
    EXPECT_SOUND(combined);
    EXPECT_EQ(TopTexts(combined, combined.index(2, 0)), (QStringList{"b0.new"}));

    QStringListModel list(QStringList{"l0", "l1", "l2"});
    combined.AddModel(&list);
    EXPECT_SOUND(combined);
    // Moving row 0 to before row 3 sends l0 to the end; mid(4) skips a-new, a1, b0 and b1 to
    // compare only the list's rows.
    ASSERT_TRUE(list.moveRows(QModelIndex(), 0, 1, QModelIndex(), 3));
    EXPECT_SOUND(combined);
    EXPECT_EQ(TopTexts(combined).mid(4), (QStringList{"l1", "l2", "l0"}));

    // A text edit in b1 is forwarded as one dataChanged at its combined position, row 3 after
    // a-new, a1 and b0.
    QSignalSpy changed(&combined, &QAbstractItemModel::dataChanged);
    b->item(1)->setText("b1!");
    EXPECT_SOUND(combined);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), combined.index(3, 0));
    EXPECT_EQ(combined.index(3, 0).data().toString(), QStringLiteral("b1!"));
    EXPECT_NO_TESTER_FAILURES();
}

TEST(CombinationModel, SourceLayoutChangesAndResetsRebuildTheMappings)
{
    CCombination_Model combined;
    combined.SetColumnCount(1);
    EXPECT_SOUND(combined);
    auto a = Source("a", 3, 1);
    QStringListModel list(QStringList{"z", "y", "x"});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&list);
    ModelCheck check(&combined);
    combined.AddModel(a.get());
    EXPECT_SOUND(combined);
    combined.AddModel(&sorted);
    EXPECT_SOUND(combined);

    QSignalSpy reset(&combined, &QAbstractItemModel::modelReset);
    sorted.sort(0);  // layout change in a source
    EXPECT_SOUND(combined);
    // The source's layout change reaches the combined model as exactly one reset.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(TopTexts(combined), (QStringList{"a0", "a1", "a2", "x", "y", "z"}));

    list.setStringList(QStringList{"only"});  // reset in a source, with fewer rows
    EXPECT_SOUND(combined);
    EXPECT_EQ(reset.count(), 2);
    // a's three rows plus the list's single row leave four combined rows, and row 4 is gone.
    EXPECT_EQ(combined.rowCount(), 4);
    EXPECT_EQ(combined.index(3, 0).data().toString(), QStringLiteral("only"));
    EXPECT_FALSE(combined.index(4, 0).isValid());

    // Sorting a descending reorders the combined rows and carries each row's children along, so a2
    // keeps a2.0.
    a->sort(0, Qt::DescendingOrder);
    EXPECT_SOUND(combined);
    EXPECT_EQ(TopTexts(combined), (QStringList{"a2", "a1", "a0", "only"}));
    EXPECT_EQ(TopTexts(combined, combined.index(0, 0)), (QStringList{"a2.0"}));
    a->clear();  // a reset with no columns left
    EXPECT_SOUND(combined);
    // a now contributes no rows; only the list's row remains.
    EXPECT_EQ(TopTexts(combined), (QStringList{"only"}));
    EXPECT_NO_TESTER_FAILURES();
}

TEST(CombinationModel, RootRowHoldsTheSources)
{
    // The root model gets two columns and one row; the combined model shows that row at the top
    // and the sources beneath it.
    QStandardItemModel root;
    root.setColumnCount(2);
    root.appendRow(new QStandardItem("All"));
    CCombination_Model combined;
    combined.SetRootModel(&root);
    EXPECT_SOUND(combined);
    auto a = Source("a", 3);
    auto b = Source("b", 2);
    ModelCheck check(&combined);
    combined.AddModel(a.get());
    EXPECT_SOUND(combined);
    combined.AddModel(b.get());
    EXPECT_SOUND(combined);
    EXPECT_EQ(combined.rowCount(), 1);
    const QModelIndex rootRow = combined.index(0, 0);
    EXPECT_EQ(combined.rowCount(rootRow), 5);
    // The test expects the root row's text in combined column 1.
    EXPECT_EQ(combined.index(0, 1).data().toString(), QStringLiteral("All"));
    EXPECT_EQ(combined.MapFromSource(b->index(0, 0)).parent(), rootRow);
    // An invalid source index maps to the root row itself.
    EXPECT_EQ(combined.MapFromSource(QModelIndex()), rootRow);

    QSignalSpy changed(&combined, &QAbstractItemModel::dataChanged);
    // Editing the root row is forwarded as a single dataChanged.
    root.item(0)->setText("Everything");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rootRow.data().toString(), QStringLiteral("Everything"));

    // Taking the root row away leaves the sources listed and shown at the top.
    QSignalSpy reset(&combined, &QAbstractItemModel::modelReset);
    // The removal is announced as one reset, and both sources stay registered.
    root.removeRow(0);
    EXPECT_SOUND(combined);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(combined.GetModelCount(), 2);
    EXPECT_EQ(TopTexts(combined), (QStringList{"a0", "a1", "a2", "b0", "b1"}));
    // With no root row, a source append shows directly at top level, giving six rows.
    a->appendRow(new QStandardItem("a3"));
    EXPECT_SOUND(combined);
    EXPECT_EQ(combined.rowCount(), 6);
    // A new root row brings back the nesting in one more reset, with all six rows under it.
    root.appendRow(new QStandardItem("Back"));
    EXPECT_SOUND(combined);
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(combined.rowCount(), 1);
    EXPECT_EQ(combined.rowCount(combined.index(0, 0)), 6);

    // Root column changes are announced.
    combined.SetColumnCount(3);
    EXPECT_SOUND(combined);
    EXPECT_EQ(reset.count(), 3);
    EXPECT_EQ(combined.columnCount(), 3);
    EXPECT_NO_TESTER_FAILURES();

    combined.SetRootModel(nullptr);  // too late: ignored
    EXPECT_SOUND(combined);
    EXPECT_EQ(combined.GetRootModel(), &root);
}

TEST(CombinationModel, DestroyedSourcesAndRootLeaveCleanly)
{
    CCombination_Model combined;
    // Held in a unique_ptr so the root can be destroyed partway through the test.
    auto root = std::make_unique<QStandardItemModel>();
    root->setColumnCount(1);
    EXPECT_SOUND(combined);
    combined.SetRootModel(root.get());
    EXPECT_SOUND(combined);
    auto a = Source("a", 2, 1);
    auto b = Source("b", 2);
    ModelCheck check(&combined);
    combined.AddModel(a.get());
    EXPECT_SOUND(combined);
    combined.AddModel(b.get());
    EXPECT_SOUND(combined);
    combined.index(0, 0, combined.index(0, 0));  // build a nested mapping
    EXPECT_SOUND(combined);

    QSignalSpy removed(&combined, &QAbstractItemModel::rowsRemoved);
    // Destroying a source removes its rows from under the root row in one rowsRemoved ending at
    // row 1, and the log then mentions OnSourceModelDestroyed.
    a.reset();
    EXPECT_SOUND(combined);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    EXPECT_EQ(combined.GetModelCount(), 1);
    EXPECT_EQ(TopTexts(combined), (QStringList{"b0", "b1"}));
    EXPECT_TRUE(ModelCheck::Messages().join('\n').contains("OnSourceModelDestroyed"));

    // Destroying the root model leaves b's two rows at top level and the log mentions
    // OnRootModelDestroyed.
    root.reset();
    EXPECT_SOUND(combined);
    EXPECT_TRUE(ModelCheck::Messages().join('\n').contains("OnRootModelDestroyed"));
    EXPECT_EQ(combined.columnCount(), 0);  // the empty internal root serves from now on
    EXPECT_EQ(combined.rowCount(), 2);
    EXPECT_NO_TESTER_FAILURES();
}

TEST(CombinationModel, KeyMappingFlagsAndKeywordColour)
{
    CCombination_Model combined;
    combined.SetColumnCount(2);
    EXPECT_SOUND(combined);
    QStandardItemModel source;
    // Column 0 holds "xABy" with a blue foreground; column 1 holds "c1" with a tooltip and only
    // ItemIsEnabled as flags.
    auto* name = new QStandardItem("xABy");
    auto* code = new QStandardItem("c1");
    code->setData(QStringLiteral("tip of c1"), Qt::ToolTipRole);
    code->setFlags(Qt::ItemIsEnabled);
    name->setData(QColor(Qt::blue), Qt::ForegroundRole);
    source.appendRow({name, code});
    combined.AddModel(&source);
    EXPECT_SOUND(combined);

    EXPECT_EQ(combined.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    // A HeaderFilterRole list holding "ab" on column 0 turns the matching cell's foreground to the
    // keyword colour; "xABy" matches although the case differs.
    combined.setHeaderData(0, Qt::Horizontal, QStringList{"ab"}, HeaderFilterRole);
    EXPECT_SOUND(combined);
    EXPECT_EQ(combined.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(220, 82, 82, 255));
    // A list holding only an empty string brings back the source's own blue.
    combined.setHeaderData(0, Qt::Horizontal, QStringList{QString()}, HeaderFilterRole);
    EXPECT_SOUND(combined);
    EXPECT_EQ(combined.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // Mapping column 0's tooltip role to column 1 makes column 0 report c1's tooltip.
    combined.AddMapping(0, Qt::ToolTipRole, 1, Qt::ToolTipRole);
    EXPECT_SOUND(combined);
    EXPECT_EQ(combined.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("tip of c1"));
    // Mapping StandardItemFlagsRole the same way makes flags() for column 0 return column 1's
    // flags.
    combined.AddMapping(0, StandardItemFlagsRole, 1, StandardItemFlagsRole);
    EXPECT_SOUND(combined);
    EXPECT_EQ(combined.flags(combined.index(0, 0)), Qt::ItemIsEnabled);

    // An int written to HeaderWidthRole is read back as a double.
    EXPECT_TRUE(combined.setHeaderData(0, Qt::Horizontal, 120, HeaderWidthRole));
    EXPECT_EQ(combined.headerData(0, Qt::Horizontal, HeaderWidthRole).type(), QVariant::Double);
    // The edit goes through to the source item.
    EXPECT_TRUE(combined.setData(combined.index(0, 1), "c2"));
    EXPECT_EQ(code->text(), QStringLiteral("c2"));
}

// A seeded run of mixed source changes: after each step the combined model must
// still pass the tester and show exactly the sources' rows in order.
TEST(CombinationModel, MixedSourceChangesStayConsistent)
{
    QStandardItemModel root;
    root.setColumnCount(2);  // one more column than the sources have
    CCombination_Model combined;
    combined.SetRootModel(&root);
    auto a = Source("a", 3, 2);
    auto b = Source("b", 2, 1);
    QStringListModel list(QStringList{"l0", "l1", "l2", "l3"});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&list);
    ModelCheck check(&combined);
    combined.AddModel(a.get());
    combined.AddModel(&sorted);
    combined.AddModel(b.get());
    // A shown view that expands every row and moves its current index keeps querying the combined
    // model during each change.
    CAbstractItemView view;
    view.setModel(&combined);
    view.resize(200, 300);
    view.show();

    // The expected rows are every source's top-level texts, in the order GetAllModels lists the
    // sources.
    auto expected = [&]() {
        QStringList out;
        QVector<QAbstractItemModel*> models;
        combined.GetAllModels(models);
        for (QAbstractItemModel* m : models) {
            out += TopTexts(*m);
        }
        return out;
    };
    // Where the sources appear depends on the root: beneath its row if it has one, at top level if
    // not.
    auto shown = [&]() { return root.rowCount() > 0 ? TopTexts(combined, combined.index(0, 0)) : TopTexts(combined); };

    // The seed comes from the test suite and is printed with every failure, so a failing run can
    // be repeated.
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    std::srand(seed);
    int counter = 0;
    for (int step = 0; step < 300; ++step) {
        // Each step picks a or b, then one of eleven changes; changes that need rows or children
        // are skipped when there are none.
        QStandardItemModel* tree = (std::rand() % 2) ? a.get() : b.get();
        const int rows = tree->rowCount();
        switch (std::rand() % 11) {
        case 0:
            // Inserts at a random position from 0 to rows inclusive, which includes appending;
            // counter keeps the names unique.
            tree->insertRow(rows ? std::rand() % (rows + 1) : 0,
                            new QStandardItem(QStringLiteral("n%1").arg(++counter)));
            break;
        case 1:
            if (rows) {
                tree->removeRow(std::rand() % rows);
            }
            break;
        case 2:
            if (rows) {
                tree->item(std::rand() % rows)->appendRow(new QStandardItem(QStringLiteral("c%1").arg(++counter)));
            }
            break;
        case 3:
            if (rows && tree->item(0)->rowCount()) {
                tree->item(0)->removeRow(0);
            }
            break;
        case 4:
            tree->sort(0, (std::rand() % 2) ? Qt::AscendingOrder : Qt::DescendingOrder);
            break;
        case 5:
            sorted.sort(0, (std::rand() % 2) ? Qt::AscendingOrder : Qt::DescendingOrder);
            break;
        case 6:
            // Inserts an empty row at the top of the list, then names it, which is a separate
            // dataChanged.
            list.insertRows(0, 1);
            list.setData(list.index(0), QStringLiteral("s%1").arg(++counter));
            break;
        case 7:
            // At least one row always stays in the list.
            if (list.rowCount() > 1) {
                list.removeRows(list.rowCount() - 1, 1);
            }
            break;
        case 8:
            if (list.rowCount() > 2) {
                list.moveRows(QModelIndex(), 0, 1, QModelIndex(), list.rowCount());
            }
            break;
        case 9:
            // Toggles the root row, switching the sources between nested and top-level display.
            if (root.rowCount()) {
                root.removeRow(0);
            } else {
                root.appendRow(new QStandardItem("root"));
            }
            break;
        case 10:
            // Runs only when all three sources are present: the chosen tree is removed and
            // reinserted at a random position 0 to 2, changing the source order.
            if (combined.GetModelCount() == 3) {
                combined.RemoveModel(tree);
                combined.InsertModel(std::rand() % 3, tree);
            }
            break;
        }
        // Touch every index so mappings exist for the next change.
        for (int r = 0; r < combined.rowCount(); ++r) {
            const QModelIndex top = combined.index(r, 0);
            for (int c = 0; c < combined.rowCount(top); ++c) {
                combined.rowCount(combined.index(c, 0, top));
            }
        }
        view.expandAll();
        if (combined.rowCount() > 0) {
            view.setCurrentIndex(combined.index(combined.rowCount() - 1, 0));
        }
        QCoreApplication::processEvents();
        // Asserting on every step stops the run at the first divergence, and the message names the
        // step.
        ASSERT_EQ(shown(), expected()) << "step " << step;
        ASSERT_TRUE(combined.CheckInvariants()) << "step " << step;
    }
    EXPECT_NO_TESTER_FAILURES();
}
