/*
 * Checks tree-backed combo boxes. MultilevelTest builds a small model in which the Site and
 * Building group items are marked not choosable, and checks that CMultilevelComboBox's popup
 * closes and reports a choice only for choosable nodes, expands ancestors when a node is made
 * current, signals once per change, and searches and colours matching text. CLocationComboBox is
 * checked for popup size and placement, for not opening on an empty model, for ParseModel's search
 * through nested rows, and for a view click picking the row in a shared model. ModelCheck watches
 * one model for consistency failures during the first check.
 */
#include "../../itemviews/tests/ModelCheck.h"
#include "pellix/foundation/CFilterViewContainer.h"
#include "pellix/foundation/CLocationComboBox.h"
#include "pellix/foundation/CLocationViewWidget.h"
#include "pellix/foundation/CMultilevelComboBox.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CStandardItem.h"
#include "pellix/itemviews/CStandardItemModel.h"
#include "pellix/itemviews/CTreeView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

namespace {

// Makes the protected ParseModel callable from the checks.
class LocationProbe : public CLocationComboBox {
public:
    using CLocationComboBox::CLocationComboBox;
    using CLocationComboBox::ParseModel;
};

// Site (group, not choosable) > Building (group) > Front door, DOOR panel; Site > Garage.
class MultilevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* site = Group(QStringLiteral("Site"));
        auto* building = Group(QStringLiteral("Building"));
        building->appendRow(new CStandardItem(QStringLiteral("Front door")));
        building->appendRow(new CStandardItem(QStringLiteral("DOOR panel")));
        site->appendRow(building);
        site->appendRow(new CStandardItem(QStringLiteral("Garage")));
        model.appendRow(site);
    }
    static CStandardItem* Group(const QString& text)
    {
        auto* item = new CStandardItem(text);
        // kSelectableRole set to false marks a group that the popup must not accept as a choice.
        item->setData(false, CMultilevelComboBox::kSelectableRole);
        return item;
    }
    // Indexes are found by position in the tree that SetUp built.
    QModelIndex Site() { return model.index(0, 0); }
    QModelIndex Building() { return model.index(0, 0, Site()); }
    QModelIndex FrontDoor() { return model.index(0, 0, Building()); }
    QModelIndex Garage() { return model.index(1, 0, Site()); }

    CStandardItemModel model;
};

}  // namespace

TEST_F(MultilevelTest, PressingChoosesOnlyChoosableNodes)
{
    // Collects model consistency failures while the combo box works, read back at the end.
    ModelCheck check(&model);
    CMultilevelComboBox combo;
    combo.SetModel(&model);
    combo.resize(200, 30);
    combo.show();
    combo.showPopup();
    CFilterViewContainer* container = combo.ViewContainer();
    ASSERT_TRUE(container->isVisible());
    // The popup opens 300 pixels high.
    EXPECT_EQ(container->height(), 300);
    QSignalSpy pressed(&combo, &CMultilevelComboBox::SignalPressed);

    // Pressing a group keeps the popup open and sends no SignalPressed.
    emit container->SignalPressed(Building());
    EXPECT_TRUE(container->isVisible());
    EXPECT_EQ(pressed.count(), 0);

    auto* tree = qobject_cast<CTreeView*>(combo.LocationView());
    ASSERT_NE(tree, nullptr);
    // Expanding Building changes Garage's row position, so its rectangle is read afterwards.
    tree->expand(Building());
    const QRect garage = tree->visualRect(Garage());
    ASSERT_TRUE(garage.isValid());
    // Pressing a leaf closes the popup, sends one SignalPressed, and leaves the combo box holding
    // just that item.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, garage.center());
    EXPECT_FALSE(container->isVisible());
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Garage"));
    EXPECT_TRUE(check.Failures().isEmpty()) << check.Failures().join('\n').toStdString();
}

TEST_F(MultilevelTest, SetCurrentIndexExpandsAndSignalsOnce)
{
    CMultilevelComboBox combo;
    combo.SetModel(&model);
    auto* tree = qobject_cast<CTreeView*>(combo.LocationView());
    QStringList order;
    QObject::connect(&combo, &CMultilevelComboBox::SignalCurrentChanged,
                     [&order] { order << QStringLiteral("changed"); });
    QObject::connect(&combo, &CMultilevelComboBox::SignalCurrentIndexChanged,
                     [&order] { order << QStringLiteral("index"); });

    // Making a nested node current expands every ancestor and sends SignalCurrentChanged before
    // SignalCurrentIndexChanged.
    combo.SetCurrentIndex(FrontDoor());
    EXPECT_TRUE(tree->isExpanded(Site()));
    EXPECT_TRUE(tree->isExpanded(Building()));
    EXPECT_EQ(order, QStringList({QStringLiteral("changed"), QStringLiteral("index")}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Front door"));
    EXPECT_EQ(combo.GetCurrentIndex(), FrontDoor());

    // Setting the same index again sends nothing more.
    combo.SetCurrentIndex(FrontDoor());
    EXPECT_EQ(order.size(), 2);

    model.itemFromIndex(FrontDoor())->setText(QStringLiteral("Front gate"));
    // Setting the same index after renaming still refreshes the shown text.
    combo.SetCurrentIndex(FrontDoor());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Front gate"));

    // An invalid index empties the combo box.
    combo.SetCurrentIndex(QModelIndex());
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(MultilevelTest, PopupSearchFindsAndColoursKeywords)
{
    CMultilevelComboBox combo;
    combo.SetModel(&model);
    combo.show();
    combo.showPopup();
    auto* search = combo.ViewContainer()->findChild<CLocationViewWidget*>(QStringLiteral("CLocationViewWidget"));
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    // Typing "door" makes the first match current and colours matching items red, while Garage is
    // not coloured.
    QTest::keyClicks(search, QStringLiteral("door"));
    EXPECT_EQ(combo.LocationView()->currentIndex(), FrontDoor());
    EXPECT_EQ(FrontDoor().data(Qt::ForegroundRole).value<QColor>(), QColor(220, 82, 82));
    EXPECT_NE(Garage().data(Qt::ForegroundRole).value<QColor>(), QColor(220, 82, 82));
    // Choosing through the search moved the tree's current node, so the combo box follows.
    EXPECT_EQ(combo.currentText(), QStringLiteral("Front door"));
    // Searching again moves to the next match; DOOR panel matches the lowercase key regardless of
    // case.
    emit search->SignalSearch();
    EXPECT_EQ(combo.LocationView()->currentIndex().data().toString(), QStringLiteral("DOOR panel"));

    // A new model empties the search line.
    CStandardItemModel other;
    other.appendRow(new CStandardItem(QStringLiteral("Lobby")));
    combo.SetModel(&other);
    EXPECT_TRUE(search->text().isEmpty());
}

TEST(LocationComboBox, PopupSizeAndEmptyModel)
{
    LocationProbe combo;
    QStandardItemModel empty;
    // With an empty model the popup does not open.
    combo.SetLocationModel(&empty);
    combo.resize(180, 30);
    combo.move(10, 10);
    combo.show();
    combo.showPopup();
    EXPECT_FALSE(combo.ViewContainer()->isVisible());

    QStandardItemModel rows;
    for (const char* text : {"Front door", "Back door", "DOOR"}) {
        rows.appendRow(new QStandardItem(QString::fromLatin1(text)));
    }
    rows.item(1)->appendRow(new QStandardItem(QStringLiteral("door bell")));
    combo.SetLocationModel(&rows);
    EXPECT_EQ(combo.model(), &rows);
    // A width of -1 makes the popup as wide as the combo box, capped by the screen width; the
    // height is 300.
    combo.SetViewSize(-1, 300);
    combo.showPopup();
    ASSERT_TRUE(combo.ViewContainer()->isVisible());
    const QRect screen = QApplication::desktop()->availableGeometry(&combo);
    EXPECT_EQ(combo.ViewContainer()->width(), std::min(180, screen.width()));
    EXPECT_EQ(combo.ViewContainer()->height(), 300);
    QTest::keyClick(&combo, Qt::Key_Escape);
    EXPECT_FALSE(combo.ViewContainer()->isVisible());

    // Near the bottom of the screen it opens above.
    combo.move(10, screen.bottom() - 40);
    combo.showPopup();
    // Too close to the screen bottom, the popup ends at or above the combo box's top edge.
    EXPECT_LT(combo.ViewContainer()->geometry().bottom(), combo.mapToGlobal(QPoint(0, 0)).y() + 2);
    combo.hidePopup();

    // The search walks rows and their children: "door" first meets Front door in row 0, "bell" is
    // found under row 1, "DOORS" matches nothing, and a null model gives an invalid index.
    EXPECT_EQ(combo.ParseModel(&rows, QModelIndex(), QStringLiteral("door")), rows.index(0, 0));
    EXPECT_EQ(combo.ParseModel(&rows, QModelIndex(), QStringLiteral("bell")), rows.index(0, 0, rows.index(1, 0)));
    EXPECT_FALSE(combo.ParseModel(&rows, QModelIndex(), QStringLiteral("DOORS")).isValid());
    EXPECT_FALSE(combo.ParseModel(nullptr, QModelIndex(), QStringLiteral("door")).isValid());

    // Shared model: a click in the view picks the combo box's row.
    emit combo.ViewContainer()->SignalClicked(rows.index(2, 0));
    EXPECT_EQ(combo.currentIndex(), 2);
}
