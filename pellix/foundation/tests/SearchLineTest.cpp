/*
 * Tests for the search line, the location view widget that searches a tree view, and the search
 * edit that wraps an inner filter edit. Typing in the search line emits filter changes and toggles
 * its clear button, and Return and Enter trigger a search. The location widget is given filter
 * text and a view. It selects the first matching item, and each search signal steps to the next
 * match in tree order, wrapping at the end. It also colours matching items and records the
 * keywords in the header data.
 */
#include "../../itemviews/tests/ModelCheck.h"
#include "pellix/foundation/CLocationViewWidget.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CSearchLine.h"
#include "pellix/foundation/CSearchLineEdit.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CStandardItem.h"
#include "pellix/itemviews/CStandardItemModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

TEST(SearchLine, ClearButtonFollowsTextAndReturnSearches)
{
    CSearchLine line;
    line.show();
    auto* clear = line.findChild<CPushButton*>(QStringLiteral("ptr_clear_button_"));
    auto* search = line.findChild<CPushButton*>(QStringLiteral("ptr_search_button_"));
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(search, nullptr);
    QSignalSpy filter(&line, &CSearchLine::SignalFilterChanged);
    QSignalSpy clicked(&line, &CSearchLine::SignalSearchButtonClicked);
    QSignalSpy searched(&line, &CSearchLine::SignalSearch);
    QSignalSpy returned(&line, &QLineEdit::returnPressed);

    EXPECT_FALSE(clear->isVisible());
    QTest::keyClick(&line, Qt::Key_A);
    // The clear button appears as soon as there is text and hides again when the text is cleared.
    EXPECT_TRUE(clear->isVisible());
    ASSERT_EQ(filter.count(), 1);
    EXPECT_EQ(filter.at(0).at(0).toString(), QStringLiteral("a"));

    QTest::keyClick(&line, Qt::Key_Return);
    QTest::keyClick(&line, Qt::Key_Enter);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(searched.count(), 2);
    // Return and Enter are consumed as searches, so QLineEdit's own returnPressed is never emitted
    // and the text stays as it is.
    EXPECT_EQ(returned.count(), 0);
    EXPECT_EQ(line.text(), QStringLiteral("a"));

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(line.text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    ASSERT_EQ(filter.count(), 2);
    EXPECT_TRUE(filter.at(1).at(0).toString().isEmpty());
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_EQ(searched.count(), 3);

    line.SetOutBorders(-1, -1, -1, -1);
    // Negative borders leave the style sheet empty.
    EXPECT_TRUE(line.styleSheet().isEmpty());
}

class LocationViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* text : {"Front door", "Back door", "Garage"}) {
            model.appendRow(new CStandardItem(QString::fromLatin1(text)));
        }
        // The child "Garage door" sits under "Garage", so the search must go into children.
        model.item(2)->appendRow(new CStandardItem(QStringLiteral("Garage door")));
        view.setModel(&model);
        location.SetView(&view);
    }
    // Returns the display text of the view's current item, or an empty string when none is
    // current.
    QString Current() const { return view.currentIndex().data().toString(); }

    CStandardItemModel model;
    QTreeView view;
    CLocationViewWidget location;
};

TEST_F(LocationViewTest, TypingFindsFirstAndSearchSteps)
{
    ModelCheck check(&model);
    location.SetCurrentFilterText(QStringLiteral("door"));
    EXPECT_EQ(Current(), QStringLiteral("Front door"));
    emit location.SignalSearch();
    EXPECT_EQ(Current(), QStringLiteral("Back door"));
    emit location.SignalSearch();
    // "Garage" does not match "door" and is skipped, but its child is reached after its parent in
    // the walk.
    EXPECT_EQ(Current(), QStringLiteral("Garage door"));  // children after their parent
    emit location.SignalSearch();
    EXPECT_EQ(Current(), QStringLiteral("Front door"));  // wraps

    // Keywords are split on whitespace, including the double space, and compared without regard to
    // case. An item matching any keyword counts, so "Front door" and then "Garage" are found.
    location.SetCurrentFilterText(QStringLiteral("garage  FRONT"));
    EXPECT_EQ(Current(), QStringLiteral("Front door"));
    emit location.SignalSearch();
    EXPECT_EQ(Current(), QStringLiteral("Garage"));

    // Filter text with no keywords clears the current index.
    location.SetCurrentFilterText(QStringLiteral(" "));
    EXPECT_FALSE(view.currentIndex().isValid());
    // ModelCheck records any model contract failures during the search and colouring, and prints
    // them if any occur.
    EXPECT_TRUE(check.Failures().isEmpty()) << check.Failures().join('\n').toStdString();
}

TEST_F(LocationViewTest, KeywordsColourMatchingItems)
{
    location.SetCurrentFilterText(QStringLiteral("DOOR"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, HeaderFilterRole).toStringList(),
              QStringList{QStringLiteral("DOOR")});
    // Every matching item gets the match foreground colour; "Garage", which does not contain
    // "door", does not.
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(220, 82, 82));
    EXPECT_NE(model.index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(220, 82, 82));
    location.ClearFilterText();
    EXPECT_NE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(220, 82, 82));
}

TEST_F(LocationViewTest, NotLocationItemsAreSkipped)
{
    const int groupRole = Qt::UserRole + 5;
    model.item(1)->setData(true, groupRole);
    // Items whose data is true at this role are passed over, so "Back door" is never made current.
    location.SetNotLocationKey(groupRole);
    location.SetCurrentFilterText(QStringLiteral("door"));
    EXPECT_EQ(Current(), QStringLiteral("Front door"));
    emit location.SignalSearch();
    EXPECT_EQ(Current(), QStringLiteral("Garage door"));
    location.SetView(nullptr);
    // Without a view, a search changes nothing and leaves the old selection in the view.
    emit location.SignalSearch();
    EXPECT_EQ(Current(), QStringLiteral("Garage door"));
}

TEST(SearchLineEdit, ForwardsToInnerFilterEdit)
{
    CSearchLineEdit edit;
    // The outer widget passes all text, placeholders and signals through to this inner edit.
    auto* inner = edit.findChild<CFilterLineEdit*>(QStringLiteral("m_pFilterLineEdit"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(edit.objectName(), QStringLiteral("CSearchLineEditUi"));
    QSignalSpy filter(&edit, &CSearchLineEdit::SignalFilterChanged);
    QSignalSpy search(&edit, &CSearchLineEdit::SignalSearch);
    edit.SetCurrentFilterText(QStringLiteral("cam"));
    EXPECT_EQ(edit.GetCurrentFilterText(), QStringLiteral("cam"));
    EXPECT_GE(filter.count(), 1);
    // Return in the inner edit surfaces as the outer widget's search signal.
    QTest::keyClick(inner, Qt::Key_Return);
    EXPECT_EQ(search.count(), 1);
    edit.ClearFilterText();
    EXPECT_TRUE(inner->text().isEmpty());
    edit.SetPlaceholderText(QStringLiteral("Find"));
    EXPECT_EQ(inner->placeholderText(), QStringLiteral("Find"));
}
