/*
 * Tests for the manager that places a list of widgets into a QGridLayout on a container, following
 * split types loaded from XML fixture files. The fixture gives each test six named child widgets.
 * InitWith passes a prefix of them, and At reads back the widget in a grid cell. The tests cover
 * initialisation and its failures, hiding of surplus widgets, the choice of a suitable type,
 * moving to a neighbour, swapping, maximising and restoring, redisplay with custom XML, grid
 * bounds and spacer cells. Seeded random operation sequences check CheckInvariants after every
 * step.
 */
#include "LayoutFixtures.h"
#include "pellix/media/layouts/CLayoutElementConfig.h"
#include "pellix/media/layouts/CWidgetLayoutMgr.h"
#include "suite/testing/TestSeed.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

using namespace Pellix;
using Type = struSplitTypeData::SplitType;

Type T(int value) { return Type(value); }

// CheckInvariants returns an empty string when the manager is consistent and a description
// otherwise, so a failure prints what broke.
#define EXPECT_CONSISTENT(manager) EXPECT_EQ((manager).CheckInvariants(), QString())

class LayoutMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container.resize(400, 300);
        for (int i = 0; i < 6; ++i) {
            widgets.append(new QWidget(&container));
            // Names "0" to "5" make the widgets identifiable in failure output.
            widgets.last()->setObjectName(QString::number(i));
        }
    }

    bool InitWith(int count, int type)
    {
        return manager.Init(LayoutFixtures::Path("standard.xml"), &container, widgets.mid(0, count), T(type));
    }

    // Gives null both when the container has no grid layout yet and when the cell is empty.
    QWidget* At(int row, int column) const
    {
        auto* grid = qobject_cast<QGridLayout*>(container.layout());
        QLayoutItem* item = grid != nullptr ? grid->itemAtPosition(row, column) : nullptr;
        return item != nullptr ? item->widget() : nullptr;
    }

    QWidget container;
    QList<QWidget*> widgets;
    CWidgetLayoutMgr manager;
};

TEST_F(LayoutMgrTest, InitLaysOutTheFourWindowGrid)
{
    ASSERT_TRUE(InitWith(4, 2));
    EXPECT_CONSISTENT(manager);
    EXPECT_EQ(manager.GetSplitType(), 2);
    // Type 2 fills a 2×2 grid row by row: widgets 0 and 1 on top, 2 and 3 below.
    EXPECT_EQ(At(0, 0), widgets[0]);
    EXPECT_EQ(At(0, 1), widgets[1]);
    EXPECT_EQ(At(1, 0), widgets[2]);
    EXPECT_EQ(At(1, 1), widgets[3]);
    // Type 3 has 6 windows whose spans cover 9 grid cells.
    EXPECT_EQ(manager.GetWndCountByType(T(3)), 6);
    EXPECT_EQ(manager.GetVirtualWndCountByType(T(3)), 9);
    // A type that no loaded file defines counts 0 windows.
    EXPECT_EQ(manager.GetWndCountByType(T(42)), 0);
}

TEST_F(LayoutMgrTest, InitFailures)
{
    EXPECT_FALSE(manager.Init(LayoutFixtures::Path("standard.xml"), nullptr, widgets, T(2)));
    ASSERT_TRUE(InitWith(4, 2));
    // A file list that contains a non-XML file fails. The failed Init also wipes the earlier good
    // state: split type 0, no known types, and ResetWidgets fails.
    EXPECT_FALSE(manager.Init(QStringList{LayoutFixtures::Path("standard.xml"), LayoutFixtures::Path("not_xml.txt")},
                              &container, widgets, T(2)));
    EXPECT_EQ(manager.GetSplitType(), 0);
    EXPECT_EQ(manager.GetWndCountByType(T(2)), 0);
    EXPECT_FALSE(manager.ResetWidgets(widgets, T(2)));
    EXPECT_CONSISTENT(manager);
}

TEST_F(LayoutMgrTest, SixWidgetsOnFourWindowsHideTheRest)
{
    // With six widgets and four windows, widgets 4 and 5 are hidden and only the first four are
    // reported as laid out.
    ASSERT_TRUE(InitWith(6, 2));
    EXPECT_CONSISTENT(manager);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(widgets[i]->isHidden(), i >= 4) << i;
    }
    QList<QWidget*> shown;
    manager.GetLayoutWidgets(shown);
    EXPECT_EQ(shown, widgets.mid(0, 4));
}

TEST_F(LayoutMgrTest, SuitableLayoutType)
{
    ASSERT_TRUE(InitWith(4, 2));
    struct Case {
        int wanted, most, expected;
    };
    // Each case is wanted windows, the most allowed, and the expected type, where 0 means none
    // qualified: 5 of 64 gives 3, 7 gives 4, and 5 under a limit of 3 gives 0.
    const Case cases[] = {{5, 64, 3}, {7, 64, 4}, {4, 4, 2}, {17, 64, 0}, {5, 3, 0}, {1, 64, 1}, {16, 16, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager.GetSuitableLayoutType(c.wanted, c.most), c.expected) << c.wanted << " of " << c.most;
    }
    // A candidate list limits the choice to those types: 3 windows picks 100 from {4, 100, 3}.
    EXPECT_EQ(manager.GetSuitableLayoutType(3, 64, {T(4), T(100), T(3)}), 100);
    // Layouts of 1, 4, 9 and 16 windows: five windows take the nine.
    EXPECT_EQ(manager.GetSuitableLayoutType(5, 64, {T(1), T(2), T(4), T(8)}), 4);
}

TEST_F(LayoutMgrTest, NeighboursOnTwoByTwoAndWideTop)
{
    ASSERT_TRUE(InitWith(4, 2));
    struct Case {
        int from;
        CWidgetLayoutMgr::Direction direction;
        int to;
    };
    // On the 2×2 grid, left from 0 wraps to 3 and right from 3 wraps to 0, while up from 1 in the
    // top row stays on 1.
    const Case square[] = {{0, CWidgetLayoutMgr::Left, 3}, {3, CWidgetLayoutMgr::Right, 0},
                           {1, CWidgetLayoutMgr::Up, 1},   {1, CWidgetLayoutMgr::Down, 3},
                           {2, CWidgetLayoutMgr::Up, 0},   {1, CWidgetLayoutMgr::Left, 0}};
    for (const Case& c : square) {
        EXPECT_EQ(manager.GetWidget(widgets[c.from], c.direction), widgets[c.to]) << c.from << " dir " << c.direction;
    }
    // Type 100 has a top cell two columns wide, so widget 0 sits above widget 1 and spans 2
    // columns.
    ASSERT_TRUE(manager.ReDisplay(T(100), QString()));
    EXPECT_CONSISTENT(manager);
    EXPECT_EQ(manager.GetWidget(widgets[2], CWidgetLayoutMgr::Up), widgets[0]);
    EXPECT_EQ(manager.GetWidget(widgets[0], CWidgetLayoutMgr::Down), widgets[1]);
    // A widget the manager does not lay out has no neighbour.
    EXPECT_EQ(manager.GetWidget(&container, CWidgetLayoutMgr::Down), nullptr);
    int rowSpan = 0, columnSpan = 0;
    manager.GetWidgetSpan(widgets[0], rowSpan, columnSpan);
    EXPECT_EQ(columnSpan, 2);
    // An unknown type reports a rowSpan of -1, the cell default.
    manager.GetWidgetSpanByIndex(T(42), 0, rowSpan, columnSpan);
    EXPECT_EQ(rowSpan, -1);
}

TEST_F(LayoutMgrTest, SwitchDisplay)
{
    ASSERT_TRUE(InitWith(4, 2));
    QSignalSpy changed(&manager, &CWidgetLayoutMgr::SignalWidgetLayoutChanged);
    // Swapping an index with itself succeeds without a signal; index 99 is out of range and fails.
    EXPECT_TRUE(manager.SwitchDisplay(1, 1));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(manager.SwitchDisplay(1, 99));
    EXPECT_TRUE(manager.SwitchDisplay(0, 3));
    EXPECT_CONSISTENT(manager);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(At(0, 0), widgets[3]);
    EXPECT_EQ(manager.IndexOf(widgets[3]), 0);

    // A widget the manager does not hold swaps nothing.
    QWidget stranger(&container);
    // IndexOf gives 0 for an unknown widget as well, so 0 alone does not prove the widget is held.
    EXPECT_EQ(manager.IndexOf(&stranger), 0);
    EXPECT_FALSE(manager.SwitchDisplay(&stranger, widgets[1]));
    EXPECT_EQ(manager.GetWidget(0), widgets[3]);
    EXPECT_TRUE(manager.SwitchDisplay(widgets[3], widgets[1]));
    EXPECT_EQ(manager.GetWidget(0), widgets[1]);
    // ResetSwitch undoes the swaps: widget 0 returns to the top-left cell.
    manager.ResetSwitch();
    EXPECT_CONSISTENT(manager);
    EXPECT_EQ(At(0, 0), widgets[0]);
}

TEST_F(LayoutMgrTest, MaximiseAndRestore)
{
    ASSERT_TRUE(InitWith(4, 2));
    QSignalSpy maximised(&manager, &CWidgetLayoutMgr::SignalShowMaximized);
    QSignalSpy normal(&manager, &CWidgetLayoutMgr::SignalShowNormal);
    QSignalSpy changed(&manager, &CWidgetLayoutMgr::SignalWidgetLayoutChanged);
    container.show();
    // Maximising puts widget 2 alone at (0, 0). Restoring emits one normal signal and one layout
    // change and puts widget 2 back at (1, 0).
    manager.ShowMaximized(2);
    EXPECT_CONSISTENT(manager);
    EXPECT_EQ(maximised.count(), 1);
    EXPECT_TRUE(manager.Maximized(widgets[2]));
    EXPECT_FALSE(manager.Maximized(widgets[1]));
    EXPECT_EQ(At(0, 0), widgets[2]);
    manager.ShowNormal();
    EXPECT_CONSISTENT(manager);
    EXPECT_EQ(normal.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(At(1, 0), widgets[2]);

    // The single-window layout neither maximises nor restores.
    ASSERT_TRUE(manager.ReDisplay(T(1), QString()));
    manager.ShowMaximized(widgets[0]);
    manager.ShowNormal();
    // The counts are still 1 from the first round: type 1 emitted nothing.
    EXPECT_EQ(maximised.count(), 1);
    EXPECT_EQ(normal.count(), 1);
    EXPECT_CONSISTENT(manager);
}

TEST_F(LayoutMgrTest, ReDisplayOfTheShownTypeAndCustomTypes)
{
    ASSERT_TRUE(InitWith(4, 2));
    // Redisplaying the shown type with other XML returns true and emits nothing, but clears the
    // stored XML.
    ASSERT_TRUE(manager.ReDisplay(T(4), "<x/>"));
    EXPECT_EQ(manager.GetXml(), "<x/>");
    QSignalSpy changed(&manager, &CWidgetLayoutMgr::SignalWidgetLayoutChanged);
    EXPECT_TRUE(manager.ReDisplay(T(4), "<y/>"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(manager.GetXml().isEmpty());

    // A custom type without layout is recorded although it fails.
    EXPECT_FALSE(manager.ReDisplay(T(203), QString()));
    // The failed type 203 still becomes the current split type while the invariants hold.
    EXPECT_EQ(manager.GetSplitType(), 203);
    EXPECT_CONSISTENT(manager);

    // Two cells side by side with column stretch 2,1. The XML names type 7, but it is shown as
    // type 204.
    const QString custom =
        "<Layouts><ElementConfig><Name>Two</Name><Type>7</Type><WndSize>2</WndSize><RowStretch>1</RowStretch>"
        "<ColumnStretch>2,1</ColumnStretch><ElementItems><I type=\"QWidget\" id=\"0\" row=\"0\" column=\"0\" "
        "rowSpan=\"1\" columnSpan=\"1\"/><I type=\"QWidget\" id=\"1\" row=\"0\" column=\"1\" rowSpan=\"1\" "
        "columnSpan=\"1\"/></ElementItems></ElementConfig></Layouts>";
    ASSERT_TRUE(manager.ReDisplay(T(204), custom));
    EXPECT_CONSISTENT(manager);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the displayed type and the XML; repeating the same type and XML emits
    // nothing.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 204);
    EXPECT_EQ(changed.at(0).at(1).toString(), custom);
    EXPECT_EQ(manager.GetWndCountByType(T(204)), 2);
    EXPECT_EQ(qobject_cast<QGridLayout*>(container.layout())->columnStretch(0), 2);
    EXPECT_TRUE(manager.ReDisplay(T(204), custom));
    EXPECT_EQ(changed.count(), 1);

    CLayoutElementConfig single;
    // Parsing takes the type from the XML (7), not the display type. A document without an
    // ElementConfig fails and empties the config, which goes from 2 items to 0.
    EXPECT_TRUE(manager.GetSingleLayoutElementByXml(single, custom));
    EXPECT_EQ(single.GetLayoutSplitType(), 7);
    EXPECT_EQ(single.Size(), 2);
    EXPECT_FALSE(manager.GetSingleLayoutElementByXml(single, "<Layouts><Other/></Layouts>"));
    EXPECT_EQ(single.Size(), 0);
}

TEST_F(LayoutMgrTest, CellsBeyondTheGridBoundAreSkipped)
{
    // huge.xml places cells beyond MAX_WND_NUM. Those cells are dropped, leaving widget 2 at
    // column 63 and a virtual count of 2 for type 15.
    ASSERT_TRUE(manager.Init(LayoutFixtures::Path("huge.xml"), &container, widgets, T(15)));
    EXPECT_CONSISTENT(manager);
    auto* grid = qobject_cast<QGridLayout*>(container.layout());
    EXPECT_LE(grid->rowCount(), CWidgetLayoutMgr::MAX_WND_NUM);
    EXPECT_LE(grid->columnCount(), CWidgetLayoutMgr::MAX_WND_NUM);
    EXPECT_EQ(At(0, 63), widgets[2]);
    EXPECT_EQ(manager.GetVirtualWndCountByType(T(15)), 2);
}

TEST_F(LayoutMgrTest, SpacerAndMissingWidgetCells)
{
    ASSERT_TRUE(InitWith(1, 101));  // the second window cell names a missing position
    EXPECT_CONSISTENT(manager);
    auto* grid = qobject_cast<QGridLayout*>(container.layout());
    // The two grid items are the one widget and a spacer in the missing widget's cell at (0, 1).
    EXPECT_EQ(grid->count(), 2);
    EXPECT_NE(grid->itemAtPosition(0, 1)->spacerItem(), nullptr);
}

// One seeded random sequence of the manager's operations, checked after each
// step.
void RunRandomSequence(quint32 seed, QWidget& container, const QList<QWidget*>& widgets)
{
    // Custom types 201 to 203 and the unknown 42 are included so failing calls are mixed in as
    // well.
    const int types[] = {1, 2, 3, 4, 5, 7, 8, 100, 101, 201, 202, 203, 42};
    const int typeCount = int(sizeof(types) / sizeof(types[0]));
    const QStringList files{LayoutFixtures::Path("standard.xml"), LayoutFixtures::Path("custom_gb2312.xml"),
                            LayoutFixtures::Path("overlap.xml")};
    const QString custom = QString::fromUtf8(LayoutFixtures::Read(LayoutFixtures::Path("custom_gb2312.xml")));
    QRandomGenerator random(seed);
    // Returns a value in [0, bound).
    auto pick = [&](int bound) { return int(random.bounded(quint32(bound))); };
    CWidgetLayoutMgr subject;
    const int fileCount = 1 + pick(3);
    // Between 1 and 3 files and between 1 and 6 widgets; the result is ignored because the random
    // type may be unknown.
    subject.Init(files.mid(0, fileCount), &container, widgets.mid(0, 1 + pick(6)), T(types[pick(typeCount)]));
    // The standard file is always loaded first, so type 2 has 4 windows whatever the initial type.
    ASSERT_EQ(subject.GetWndCountByType(T(2)), 4);
    for (int step = 0; step < 12; ++step) {
        const int op = pick(8);
        switch (op) {
        case 0:
            // A slice that starts at 0 to 2 with a length of 1 to 4 stays within the six widgets.
            subject.ResetWidgets(widgets.mid(pick(3), 1 + pick(4)), T(types[pick(typeCount)]));
            break;
        case 1:
            subject.ReDisplay(T(types[pick(typeCount)]), pick(2) ? custom : QString());
            break;
        case 2:
            // Indexes up to 6 include ones past the laid-out windows.
            subject.SwitchDisplay(pick(7), pick(7));
            break;
        case 3:
            subject.ShowMaximized(pick(7));
            break;
        case 4:
            subject.ShowNormal();
            break;
        case 5: {
            // A widget sits at one position only: new ones (hidden until
            // the next layout shows them) or nulls.
            QWidget* added = pick(4) ? new QWidget(&container) : nullptr;
            if (added != nullptr) {
                added->hide();
            }
            // One call in four passes null.
            subject.AddWidget(added);
        } break;
        case 6:
            subject.ResetSwitch();
            break;
        default:
            // Op 7 swaps two fixture widgets, which may be the same one.
            subject.SwitchDisplay(widgets[pick(6)], widgets[pick(6)]);
            break;
        }
        // Seed, step and op are printed so a failing sequence can be rerun.
        ASSERT_EQ(subject.CheckInvariants(), QString()) << "seed " << seed << " step " << step << " op " << op;
    }
}

// Seeded random sequences; the seed is printed on failure.
TEST_F(LayoutMgrTest, RandomOperationSequencesKeepTheInvariants)
{
    // Seeds follow on from the run's seed.
    const unsigned first = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(first));
    // An ASSERT inside the helper returns only from the helper, so the loop checks for a fatal
    // failure and stops at the first failing seed.
    for (quint32 seed = first; seed != first + 300; ++seed) {
        RunRandomSequence(seed, container, widgets);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Sequences that once reset the widgets of a maximised manager to a type it
// could not lay out, leaving it maximised over none of its new widgets.
TEST_F(LayoutMgrTest, KnownSequencesKeepTheInvariants)
{
    for (quint32 seed : {1950405795u, 1950406033u, 12525u}) {
        RunRandomSequence(seed, container, widgets);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(LayoutMgrTest, ResettingTheWidgetsEndsTheMaximisedState)
{
    container.show();
    // Both a known type (2) and an unknown one (42) must end the maximised state.
    for (int type : {2, 42}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(InitWith(4, 2));
        manager.ShowMaximized(1);
        ASSERT_TRUE(manager.Maximized(widgets[1]));
        // The new widgets are 2, 3 and 4, so the old maximised widget 1 is no longer held.
        manager.ResetWidgets(widgets.mid(2, 3), T(type));
        EXPECT_FALSE(manager.Maximized(widgets[2]));
        EXPECT_FALSE(manager.Maximized(widgets[1]));
        EXPECT_CONSISTENT(manager);
    }
}

}  // namespace
