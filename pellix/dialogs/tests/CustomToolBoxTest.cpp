/*
 * Exercises CCustomToolBox through its public calls. Where the API gives no view, it goes through
 * the Qt object tree: title buttons are found by object name, and the layout is read item by item.
 * Each fixture test gets a shown 200x300 box, so visibility checks reflect real showing; the
 * size-hint test builds an unshown box of its own. The tests cover index handling on insert, a
 * title click that reports without expanding, the expand, collapse and visibility rules, and a
 * deleted widget taking its title with it.
 */
#include "pellix/dialogs/CCustomToolBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

namespace {

using Pellix::CCustomToolBox;

// Collects the title buttons by their shared object name. findChildren promises no order, so
// callers pick a button by its text or icon, never by position.
QList<QAbstractButton*> Titles(CCustomToolBox& box)
{
    return box.findChildren<QAbstractButton*>(QStringLiteral("qzj_CustomToolBox_toolboxbutton"));
}

// Order of the title buttons and widgets in the tool box's layout.
QList<QWidget*> LayoutOrder(CCustomToolBox& box)
{
    // The layout holds each item as its title button followed by its widget, so item i's widget
    // sits at position 2*i+1.
    QList<QWidget*> order;
    for (int i = 0; i < box.layout()->count(); ++i) {
        // widget() is nullptr for a layout item that is a spacer or a nested layout, so such an
        // entry would show up as nullptr in the list.
        order.append(box.layout()->itemAt(i)->widget());
    }
    return order;
}

class CustomToolBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Showing the box makes isVisible() meaningful, since a child of a hidden top-level window
        // never reports visible.
        box.resize(200, 300);
        box.show();
    }
    CCustomToolBox box;
};

TEST_F(CustomToolBoxTest, AddAndInsertItems)
{
    QSignalSpy inserted(&box, &CCustomToolBox::SingnalItemInserted);
    // A null widget is refused with -1 and adds no item.
    EXPECT_EQ(box.AddItem(nullptr, QStringLiteral("none")), -1);
    EXPECT_EQ(box.GetItemCount(), 0);
    auto* a = new QLabel(QStringLiteral("a"));
    // With no items, index 99 is past the end; the returned 0 shows it is clamped and the item is
    // appended.
    EXPECT_EQ(box.InsertItem(99, a, QStringLiteral("A")), 0);
    auto* b = new QLabel(QStringLiteral("b"));
    EXPECT_EQ(box.AddItem(b, QStringLiteral("B")), 1);
    auto* c = new QLabel(QStringLiteral("c"));
    // Inserting C at 0 pushes A to index 1 and B to index 2, giving the order C, A, B.
    EXPECT_EQ(box.InsertItem(0, c, QIcon(), QStringLiteral("C")), 0);
    ASSERT_EQ(inserted.count(), 3);
    // The insert signal carries the index the item landed at, which is 0 for C.
    EXPECT_EQ(inserted.last().at(0).toInt(), 0);

    EXPECT_EQ(box.GetWidget(0), c);
    EXPECT_EQ(box.GetWidget(2), b);
    // An out-of-range index gives nullptr here and an empty string for the text, with no failure.
    EXPECT_EQ(box.GetWidget(3), nullptr);
    EXPECT_EQ(box.IndexOf(a), 1);
    EXPECT_EQ(box.IndexOf(nullptr), -1);
    EXPECT_EQ(box.GetItemText(0), QStringLiteral("C"));
    EXPECT_EQ(box.GetItemText(7), QString());
    const QList<QWidget*> order = LayoutOrder(box);
    // Three items with two entries each give [C title, C, A title, A, B title, B], so the widgets
    // are at 1, 3 and 5.
    ASSERT_EQ(order.size(), 6);
    EXPECT_EQ(order[1], c);
    EXPECT_EQ(order[3], a);
    EXPECT_EQ(order[5], b);
    // New items start collapsed: the widget is hidden, but the item still counts as visible
    // because its title shows.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(box.IsExpanded(i));
        EXPECT_FALSE(box.GetWidget(i)->isVisible());
        EXPECT_TRUE(box.IsItemVisible(i));
    }
}

TEST_F(CustomToolBoxTest, ClickReportsButDoesNotExpand)
{
    box.AddItem(new QLabel, QStringLiteral("A"));
    box.AddItem(new QLabel, QStringLiteral("B"));
    // SignalClickedItem is overloaded; QOverload picks the index-only form here and the
    // index-plus-state form on the next line, and both are spied.
    QSignalSpy clicked(&box, QOverload<int>::of(&CCustomToolBox::SignalClickedItem));
    QSignalSpy clickedState(&box, QOverload<int, bool>::of(&CCustomToolBox::SignalClickedItem));
    // Activating the layout gives the title buttons real geometry before the synthetic click; the
    // failure message prints that geometry so a zero-sized button stands out.
    box.layout()->activate();
    QList<QAbstractButton*> titles = Titles(box);
    ASSERT_EQ(titles.size(), 2);
    QAbstractButton* second = titles[0]->text() == QLatin1String("B") ? titles[0] : titles[1];
    ASSERT_TRUE(clicked.isValid());
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1) << second->geometry().width() << "x" << second->geometry().height() << " visible "
                                  << second->isVisible();
    EXPECT_EQ(clicked[0][0].toInt(), 1);
    ASSERT_EQ(clickedState.count(), 1);
    // The state argument is false and the item stays collapsed, so the click only reports.
    EXPECT_FALSE(clickedState[0][1].toBool());
    EXPECT_FALSE(box.IsExpanded(1));
}

TEST_F(CustomToolBoxTest, ExpandCollapseAndVisibility)
{
    QWidget* w = new QLabel(QStringLiteral("w"));
    box.AddItem(w, QStringLiteral("W"));
    QSignalSpy changed(&box, &CCustomToolBox::SignalExpandOrCollapse);
    box.SetExpandOrCollapseIndex(0, true);
    // Expanding an item that is already expanded emits nothing, which keeps the count at 1.
    box.SetExpandOrCollapseIndex(0, true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(box.IsExpanded(0));

    box.SetItemVisible(0, false);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(box.IsItemVisible(0));
    box.SetItemVisible(0, true);
    EXPECT_TRUE(w->isVisible());
    box.SetExpandOrCollapseWidget(w, false);
    EXPECT_FALSE(w->isVisible());
    // Making a collapsed item visible brings back only its title; the widget stays hidden.
    box.SetItemVisible(0, true);
    EXPECT_FALSE(w->isVisible());  // collapsed: title only
    EXPECT_TRUE(box.IsItemVisible(0));

    QLabel foreign;
    box.SetExpandOrCollapseWidget(&foreign, true);
    EXPECT_EQ(changed.count(), 2);

    // Disabling an item also disables its widget.
    box.SetItemEnabled(0, false);
    EXPECT_FALSE(box.IsItemEnabled(0));
    EXPECT_FALSE(w->isEnabled());
    box.SetItemToolTip(0, QStringLiteral("tip"));
    EXPECT_EQ(box.GetItemToolTip(0), QStringLiteral("tip"));
    // For an out-of-range index, both queries answer false.
    EXPECT_FALSE(box.IsItemEnabled(5));
    EXPECT_FALSE(box.IsExpanded(5));
}

TEST_F(CustomToolBoxTest, DeletedWidgetTakesItsTitleAlong)
{
    QWidget* a = new QLabel;
    QWidget* b = new QLabel;
    QWidget* c = new QLabel;
    box.AddItem(a, QStringLiteral("A"));
    box.AddItem(b, QStringLiteral("B"));
    box.AddItem(c, QStringLiteral("C"));
    // b is deleted directly, not through RemoveItem. Its item and title must still go: two items
    // remain, c moves to index 1, and the layout keeps 4 entries.
    delete b;
    EXPECT_EQ(box.GetItemCount(), 2);
    EXPECT_EQ(box.IndexOf(c), 1);
    EXPECT_EQ(box.GetItemText(1), QStringLiteral("C"));
    EXPECT_EQ(Titles(box).size(), 2);
    EXPECT_EQ(box.layout()->count(), 4);

    // RemoveItem takes out the title and the layout entries but leaves the widget parented to the
    // box.
    box.RemoveItem(0);
    EXPECT_EQ(box.GetItemCount(), 1);
    EXPECT_EQ(a->parentWidget(), &box);  // kept for the caller
    EXPECT_EQ(box.layout()->count(), 2);
    delete a;  // no longer an item: nothing to do
    EXPECT_EQ(box.GetItemCount(), 1);
}

TEST(CustomToolBoxTitleTest, SizeHintsFollowTheIcon)
{
    // This box is never shown, because size hints do not need it.
    CCustomToolBox box;
    box.AddItem(new QLabel, QStringLiteral("Plain"));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    box.AddItem(new QLabel, QIcon(pixmap), QStringLiteral("Plain"));
    QList<QAbstractButton*> titles = Titles(box);
    ASSERT_EQ(titles.size(), 2);
    // Both titles read "Plain", so only the icon tells them apart.
    QAbstractButton* plain = titles[0]->icon().isNull() ? titles[0] : titles[1];
    QAbstractButton* withIcon = plain == titles[0] ? titles[1] : titles[0];
    EXPECT_FALSE(plain->minimumSizeHint().isValid());
    EXPECT_TRUE(withIcon->minimumSizeHint().isValid());
    EXPECT_GT(withIcon->sizeHint().width(), plain->sizeHint().width());
    // A title without an icon is its font height plus 8 px tall; a 16 px font gives 24.
    EXPECT_EQ(plain->sizeHint().height(), plain->fontMetrics().height() + 8);
}

}  // namespace
