/*
 * Drives the combo box classes through a shown widget, using QTest key and mouse events, and then
 * checks their models, views and signals. CComboBox is checked for its list view, its delegate,
 * and the tooltip and data roles that AddItem writes. CFilterComboBox filters filterModel() from
 * text typed into its line edit, shows filterCompletion() as a list and handles keys on that list.
 * CSearchComboBox opens DropView() with SearchLine() above it, and keys typed into the view reach
 * that line. A ModelCheck watches each filter model while the cases run, and the test checks its
 * Failures() at the end.
 */
#include "../../itemviews/tests/ModelCheck.h"
#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CFilterComboBox.h"
#include "pellix/foundation/CSearchComboBox.h"
#include "pellix/itemviews/CAbstractItemViewDelegate.h"
#include "pellix/itemviews/CListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

namespace {

// Collects the column 0 text of each top-level row in order, so a filter's visible rows compare as
// one QStringList. An empty model gives an empty list.
QStringList RowTexts(const QAbstractItemModel* model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        out << model->index(r, 0).data().toString();
    }
    return out;
}

// Clears first so each case starts from empty text, then sends real key clicks. The filter tests
// need typed keys, because text set from code does not filter.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

}  // namespace

// AddItem puts its tooltip under Qt::ToolTipRole and its value under the default data role. An
// invalid QVariant leaves that role unset.
TEST(ComboBox, AddItemWritesToolTipOfLastItem)
{
    CComboBox combo;
    EXPECT_NE(qobject_cast<CListView*>(combo.view()), nullptr);
    EXPECT_NE(qobject_cast<CAbstractItemViewDelegate*>(combo.itemDelegate()), nullptr);
    combo.AddItem(QStringLiteral("One"), QStringLiteral("first tip"), QVariant());
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("first tip"));
    EXPECT_FALSE(combo.itemData(0).isValid());
    // Inserting "Zero" at row 0 moves "One" to row 1 and gives "Zero" no tooltip, so "Two" lands
    // at row 2.
    combo.insertItem(0, QStringLiteral("Zero"));
    combo.AddItem(QStringLiteral("Two"), QString(), 7);
    // An empty tooltip still stores a string-typed value, while insertItem stores none, as row 0
    // shows next.
    EXPECT_EQ(combo.itemData(2, Qt::ToolTipRole).type(), QVariant::String);
    EXPECT_FALSE(combo.itemData(0, Qt::ToolTipRole).isValid());
    EXPECT_EQ(combo.itemData(2).toInt(), 7);
}

TEST(FilterComboBox, TypedPatternsFilterTheCompletionList)
{
    CFilterComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    combo.show();
    // Attached before typing, so it checks every row change the filter makes across all cases.
    ModelCheck check(combo.filterModel());
    struct Case {
        QString typed;
        QStringList rows;
    };
    // Matching ignores case and can hit anywhere in the text: "a" keeps all three rows and "MM"
    // finds "Gamma". A leading "*" acts as a wildcard, so "*ta" keeps only "Beta", and "z" empties
    // the model.
    const Case cases[] = {
        {QStringLiteral("a"), {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}},
        {QStringLiteral("b"), {QStringLiteral("Beta")}},
        {QStringLiteral("*ta"), {QStringLiteral("Beta")}},
        {QStringLiteral("MM"), {QStringLiteral("Gamma")}},
        {QStringLiteral("z"), {}},
    };
    for (const Case& c : cases) {
        TypeInto(combo.lineEdit(), c.typed);
        EXPECT_EQ(RowTexts(combo.filterModel()), c.rows) << c.typed.toStdString();
    }
    // Nothing matches: a list that was open stays open, empty.
    EXPECT_TRUE(combo.filterCompletion()->isVisible());
    EXPECT_TRUE(check.Failures().isEmpty()) << check.Failures().join('\n').toStdString();
    // Setting the text from code does not filter.
    combo.lineEdit()->setText(QStringLiteral("Alpha"));
    // The count stays at 0 from the last "z" case, even though "Alpha" would match.
    EXPECT_EQ(combo.filterModel()->rowCount(), 0);
}

TEST(FilterComboBox, KeysMoveCloseAndPick)
{
    CFilterComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    combo.show();
    QSignalSpy activated(&combo, &CFilterComboBox::SignalActivated);
    TypeInto(combo.lineEdit(), QStringLiteral("a"));
    CListView* list = combo.filterCompletion();
    ASSERT_TRUE(list->isVisible());

    // Return without a current row only closes.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("a"));

    TypeInto(combo.lineEdit(), QStringLiteral("a"));
    ASSERT_TRUE(list->isVisible());
    // With no current row, Up goes to the last row (2 of 3), and Down at the last row stays there,
    // so movement clamps instead of wrapping.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
    // With the current row cleared again, Down starts at row 0, and Up at row 0 stays there.
    list->setCurrentIndex(QModelIndex());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), 0);

    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("a"));

    // "mm" leaves only "Gamma", at filter row 0. The activated index is mapped back to the combo's
    // own model, where it is row 2, and becomes the current index.
    TypeInto(combo.lineEdit(), QStringLiteral("mm"));
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    const QModelIndex picked = activated.at(0).at(0).value<QModelIndex>();
    EXPECT_EQ(picked.model(), combo.model());
    EXPECT_EQ(picked.row(), 2);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_FALSE(list->isVisible());
}

// After setModel, the filter proxy uses the new model as its source. Rows appended later pass
// through the active filter: "East gate" raises the "gate" matches from 2 to 3.
TEST(FilterComboBox, ReplacedModelKeepsFiltering)
{
    CFilterComboBox combo;
    combo.addItems({QStringLiteral("Alpha")});
    combo.show();
    QStandardItemModel replacement;
    for (const char* text : {"North gate", "South gate", "Lobby"}) {
        replacement.appendRow(new QStandardItem(QString::fromLatin1(text)));
    }
    combo.setModel(&replacement);
    ModelCheck check(combo.filterModel());
    EXPECT_EQ(combo.filterModel()->sourceModel(), &replacement);
    TypeInto(combo.lineEdit(), QStringLiteral("gate"));
    EXPECT_EQ(RowTexts(combo.filterModel()), QStringList({QStringLiteral("North gate"), QStringLiteral("South gate")}));
    EXPECT_TRUE(combo.filterCompletion()->isVisible());
    replacement.appendRow(new QStandardItem(QStringLiteral("East gate")));
    EXPECT_EQ(combo.filterModel()->rowCount(), 3);
    EXPECT_TRUE(check.Failures().isEmpty()) << check.Failures().join('\n').toStdString();
    combo.setModel(new QStandardItemModel(&combo));  // the combo box must not keep the stack model
}

// A click on the combo opens the drop view with the current item (index 1) selected, and shows the
// search line with its placeholder.
TEST(SearchComboBox, PressOpensSearchListOverCombo)
{
    CSearchComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    combo.setCurrentIndex(1);
    combo.resize(200, 30);
    combo.show();
    ModelCheck check(combo.filterModel());
    QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    CListView* drop = combo.DropView();
    ASSERT_TRUE(drop->isVisible());
    EXPECT_EQ(drop->currentIndex().row(), 1);
    EXPECT_TRUE(combo.SearchLine()->isVisible());
    EXPECT_EQ(combo.SearchLine()->placeholderText(), QStringLiteral("Search"));

    // Typed into the drop view, the keys reach the search line.
    QTest::keyClicks(drop, QStringLiteral("zz"));
    EXPECT_EQ(combo.SearchLine()->text(), QStringLiteral("zz"));
    EXPECT_EQ(combo.filterModel()->rowCount(), 0);
    EXPECT_TRUE(drop->isVisible());
    // With no rows left, the drop view shrinks to zero width but still counts as visible.
    EXPECT_EQ(drop->width(), 0);
    // Nothing matches: c cannot be typed.
    QTest::keyClick(drop, Qt::Key_C);
    EXPECT_EQ(combo.SearchLine()->text(), QStringLiteral("zz"));

    // Escape hides both the view and the search line and clears the search, so all three rows come
    // back.
    QTest::keyClick(drop, Qt::Key_Escape);
    EXPECT_FALSE(drop->isVisible());
    EXPECT_FALSE(combo.SearchLine()->isVisible());
    EXPECT_TRUE(combo.SearchLine()->text().isEmpty());
    EXPECT_EQ(combo.filterModel()->rowCount(), 3);
    EXPECT_TRUE(check.Failures().isEmpty()) << check.Failures().join('\n').toStdString();
}

// Keys go to the search line: "west" leaves one row, and Down makes it current. Return then sets
// the combo text, closes the view and restores the full row count.
TEST(SearchComboBox, TypingFiltersAndReturnPicks)
{
    CSearchComboBox combo;
    QStandardItemModel replacement;
    for (const char* text : {"Lobby", "Garage east", "Garage west"}) {
        replacement.appendRow(new QStandardItem(QString::fromLatin1(text)));
    }
    combo.setModel(&replacement);
    combo.show();
    QSignalSpy activated(&combo, &CSearchComboBox::SignalActivated);
    QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    CListView* drop = combo.DropView();
    ASSERT_TRUE(drop->isVisible());
    QTest::keyClicks(drop, QStringLiteral("west"));
    EXPECT_EQ(RowTexts(combo.filterModel()), QStringList{QStringLiteral("Garage west")});
    QTest::keyClick(drop, Qt::Key_Down);
    QTest::keyClick(drop, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Garage west"));
    EXPECT_FALSE(drop->isVisible());
    EXPECT_EQ(combo.filterModel()->rowCount(), 3);
    // Swapped in because replacement is declared after combo and so is destroyed first, and the
    // combo must not still point at it.
    combo.setModel(new QStandardItemModel(&combo));
}

TEST(SearchComboBox, ClearIconResetsTheSearch)
{
    CSearchComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    combo.resize(200, 30);
    combo.show();
    QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    CListView* drop = combo.DropView();
    ASSERT_TRUE(drop->isVisible());
    QTest::keyClicks(drop, QStringLiteral("be"));
    EXPECT_EQ(combo.filterModel()->rowCount(), 1);
    // Presses arrive from the open list, in its coordinates: the line sits just above it.
    QLineEdit* line = combo.SearchLine();
    // x is 15 pixels in from the line's right edge, where the clear icon is expected. y is the
    // line's height over 2 minus its full height, so for a 30-pixel line it is -15, the line's
    // middle measured from the list's top.
    const QPoint icon(line->width() - 15, line->height() / 2 - line->height());
    QTest::mousePress(line, Qt::LeftButton, Qt::NoModifier, icon);
    QTest::mouseRelease(line, Qt::LeftButton, Qt::NoModifier, icon);
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(combo.filterModel()->rowCount(), 3);
}

// Escape, Backtab and Alt+F4 each close the completion list and leave the typed "al" untouched.
TEST(FilterComboBox, ClosingKeysKeepTheText)
{
    CFilterComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    combo.show();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Backtab, Qt::NoModifier}, {Qt::Key_F4, Qt::AltModifier}};
    for (const auto& key : keys) {
        TypeInto(combo.lineEdit(), QStringLiteral("al"));
        ASSERT_TRUE(combo.filterCompletion()->isVisible()) << key.first;
        QTest::keyClick(combo.filterCompletion(), key.first, key.second);
        EXPECT_FALSE(combo.filterCompletion()->isVisible()) << key.first;
        EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("al")) << key.first;
    }
    // Other keys type into the field and keep the list open.
    TypeInto(combo.lineEdit(), QStringLiteral("a"));
    // The L key sent to the list reaches the line edit, making "al", which keeps only "Alpha" and
    // leaves the list open.
    QTest::keyClick(combo.filterCompletion(), Qt::Key_L);
    EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("al"));
    EXPECT_EQ(combo.filterModel()->rowCount(), 1);
    EXPECT_TRUE(combo.filterCompletion()->isVisible());
}
