/*
 * Drives CConfigurableLayoutWidget through synthetic mouse drags and public calls, and checks its
 * grid of RectData elements after each step. A fixture copies standard.xml into a temporary folder
 * and sizes the widget so each cell is 100 by 100 pixels inside a one-pixel border, which lets
 * Cell turn grid coordinates into points. Blocks flattens the elements into a sorted list so grids
 * compare regardless of order, and CheckInvariants must return an empty string after every change.
 * SignalStateChanged is read as the unsaved flag, and ItemsOf checks that saving leaves every
 * ElementItems element as it was.
 */
#include "LayoutFixtures.h"
#include "pellix/media/layouts/CConfigurableLayoutWidget.h"
#include "pellix/media/layouts/CGenericDS.h"
#include "suite/testing/NoFileGrowth.h"
#include "suite/testing/TestSeed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDomDocument>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <unistd.h>

namespace {

using namespace Pellix;
using Type = struSplitTypeData::SplitType;

// Layout types used below: the first test shows that loading kFour yields 4 elements and loading
// kNine yields 9.
const Type kFour = Type(2);
const Type kNine = Type(4);

// CheckInvariants returns an empty string when the grid is consistent; otherwise its text appears
// in the failure message.
#define EXPECT_CONSISTENT(editor) EXPECT_EQ((editor).CheckInvariants(), QString())

// Builds one mouse event and delivers it synchronously. Moves carry no triggering button, and the
// held-buttons mask is empty only on release, because it reports the button state after the event.
void Send(QWidget* widget, QEvent::Type type, const QPoint& point)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Press, a single move, then release: the widget sees only the two end points, not a path between
// them.
void Drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    Send(widget, QEvent::MouseButtonPress, from);
    Send(widget, QEvent::MouseMove, to);
    Send(widget, QEvent::MouseButtonRelease, to);
}

// Centre of grid cell (row, column) for 100 x 100 cells.
QPoint Cell(int row, int column) { return QPoint(column * 100 + 51, row * 100 + 51); }

// Position, span and merged flag of one element. Ordering uses only position and span, while
// equality also compares merged, so a unit cell that lost its merge differs from a merged one at
// the same place.
struct Block {
    int row, column, rowSpan, columnSpan;
    bool merged;
    bool operator<(const Block& o) const
    {
        return std::tie(row, column, rowSpan, columnSpan) < std::tie(o.row, o.column, o.rowSpan, o.columnSpan);
    }
    bool operator==(const Block& o) const
    {
        return std::tie(row, column, rowSpan, columnSpan, merged) ==
               std::tie(o.row, o.column, o.rowSpan, o.columnSpan, o.merged);
    }
};

// Sorted copy of the elements, so two grids compare equal whatever order the widget keeps them in.
std::vector<Block> Blocks(const QVector<RectData>& elements)
{
    std::vector<Block> blocks;
    for (const RectData& e : elements) {
        blocks.push_back({e.row, e.column, e.rowSpan, e.columnSpan, e.bMerged});
    }
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

// True when one element matches block exactly, merged flag included.
bool Has(const QVector<RectData>& elements, Block block)
{
    const std::vector<Block> blocks = Blocks(elements);
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

// Every "ElementItems" of a file, serialised, in document order.
QStringList ItemsOf(const QString& path)
{
    QDomDocument document;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    document.setContent(&file);
    QStringList items;
    const QDomNodeList found = document.elementsByTagName("ElementItems");
    for (int i = 0; i < found.size(); ++i) {
        QString text;
        QTextStream stream(&text);
        // Each element is written with indent 0, so the strings capture the content and nesting of
        // every item for an exact comparison.
        found.at(i).save(stream, 0);
        items.append(text);
    }
    return items;
}

class EditorTest : public ::testing::Test {
protected:
    // A fresh copy per test means saves never touch the fixture. A 302 by 302 widget gives three
    // 100-pixel rows and columns inside a one-pixel border.
    void SetUp() override
    {
        path = LayoutFixtures::Copy("standard.xml", dir);
        editor.resize(302, 302);
        ASSERT_TRUE(editor.Init(path));
    }

    // Declared before editor, so the editor is destroyed before the folder and its file are
    // removed.
    QTemporaryDir dir;
    QString path;
    CConfigurableLayoutWidget editor;
};

TEST_F(EditorTest, LoadsLayoutsAndStartsFromAnEmptyGrid)
{
    // The vector starts non-empty, so the call's handling of existing entries is part of what the
    // expected count checks.
    QVector<LayoutConfigStruct> configs{{"kept", Type(0)}};
    editor.GetLayoutConfigs(configs);
    ASSERT_EQ(configs.size(), 9);
    EXPECT_EQ(configs[1].type, 1);
    EXPECT_EQ(configs[2].name, "Four");

    // Each load emits SignalSelectIndex once; the argument of the second emission, for kNine, is
    // checked.
    QSignalSpy selected(&editor, &CConfigurableLayoutWidget::SignalSelectIndex);
    editor.LoadLayoutElementConfig(kFour);
    editor.LoadLayoutElementConfig(kNine);
    EXPECT_CONSISTENT(editor);
    EXPECT_EQ(editor.GetElements().size(), 9);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 2);
    editor.LoadLayoutElementConfig(kFour);
    EXPECT_EQ(editor.GetElements().size(), 4);
    EXPECT_CONSISTENT(editor);
    editor.LoadLayoutElementConfig(Type(77));  // unknown: the grid stays
    EXPECT_EQ(editor.GetElements().size(), 4);

    // A widget with no file: both an empty path and a missing file make Init fail.
    CConfigurableLayoutWidget missing;
    EXPECT_FALSE(missing.Init(QString()));
    EXPECT_FALSE(missing.Init(dir.filePath("none.xml")));
}

TEST_F(EditorTest, MergeAndUndoOnThreeByThree)
{
    editor.LoadLayoutElementConfig(kNine);
    QSignalSpy state(&editor, &CConfigurableLayoutWidget::SignalStateChanged);
    // Cells (0,0) to (1,1) become one merged 2 by 2 block, so 9 - 4 + 1 = 6 elements remain, and
    // this first merge emits true (unsaved).
    Drag(&editor, Cell(0, 0), Cell(1, 1));
    EXPECT_CONSISTENT(editor);
    EXPECT_EQ(editor.GetElements().size(), 6);
    EXPECT_TRUE(Has(editor.GetElements(), {0, 0, 2, 2, true}));
    ASSERT_EQ(state.count(), 1);
    EXPECT_TRUE(state.at(0).at(0).toBool());
    // Undoing the only merge restores the nine cells and emits false.
    editor.MoveBack();
    EXPECT_CONSISTENT(editor);
    EXPECT_EQ(editor.GetElements().size(), 9);
    ASSERT_EQ(state.count(), 2);
    EXPECT_FALSE(state.at(1).at(0).toBool());

    // A press and release in one cell, or outside every cell, merges nothing.
    Drag(&editor, Cell(2, 2), Cell(2, 2) + QPoint(10, 10));
    // Point (0,0) lies in the border, above and to the left of cell (0,0), which starts at pixel
    // 1.
    Drag(&editor, QPoint(0, 0), Cell(1, 1));
    EXPECT_EQ(editor.GetElements().size(), 9);
    EXPECT_EQ(state.count(), 2);
}

// A merge across an earlier block splits it; undoing it brings the earlier
// block back with no cell covered twice.
TEST_F(EditorTest, UndoOfASplittingMergeRestoresTheGridExactly)
{
    editor.LoadLayoutElementConfig(kNine);
    // The first merge covers (0,0)-(1,1). The second covers (1,1)-(2,2) and takes cell (1,1) away
    // from it, so the rest of the first block falls back to the three unmerged unit cells checked
    // below.
    Drag(&editor, Cell(0, 0), Cell(1, 1));
    const std::vector<Block> afterFirst = Blocks(editor.GetElements());
    Drag(&editor, Cell(1, 1), Cell(2, 2));
    EXPECT_CONSISTENT(editor);
    EXPECT_TRUE(Has(editor.GetElements(), {1, 1, 2, 2, true}));
    for (Block unit : {Block{0, 0, 1, 1, false}, Block{0, 1, 1, 1, false}, Block{1, 0, 1, 1, false}}) {
        EXPECT_TRUE(Has(editor.GetElements(), unit)) << unit.row << "," << unit.column;
    }
    // The spy starts after both merges, so it records only what the undos emit.
    QSignalSpy state(&editor, &CConfigurableLayoutWidget::SignalStateChanged);
    editor.MoveBack();
    EXPECT_CONSISTENT(editor);
    EXPECT_EQ(Blocks(editor.GetElements()), afterFirst);
    EXPECT_EQ(state.count(), 0);  // one merge still unsaved
    editor.MoveBack();
    EXPECT_EQ(editor.GetElements().size(), 9);
    ASSERT_EQ(state.count(), 1);
    editor.MoveBack();  // nothing left to undo
    EXPECT_EQ(state.count(), 1);
}

TEST_F(EditorTest, CellGeometryFollowsTheWidgetSize)
{
    // With 2 rows and 3 columns, a 302 by 202 widget gives cells of (302-2)/3 = 100 by (202-2)/2 =
    // 100 pixels. Cell (1,2) therefore starts at (1 + 2*100, 1 + 1*100) = (201, 101).
    editor.resize(302, 202);
    editor.LoadLayoutElementConfig(kFour);
    editor.SetParam(2, 3);
    EXPECT_CONSISTENT(editor);
    ASSERT_EQ(editor.GetElements().size(), 6);
    for (const RectData& element : editor.GetElements()) {
        EXPECT_EQ(element.rect.size(), QSize(100, 100));
        if (element.row == 1 && element.column == 2) {
            EXPECT_EQ(element.rect.topLeft(), QPoint(201, 101));
        }
    }
}

TEST_F(EditorTest, GrowingAndShrinkingClipsBlocks)
{
    editor.LoadLayoutElementConfig(kFour);
    QSignalSpy state(&editor, &CConfigurableLayoutWidget::SignalStateChanged);
    // Zero rows and 65 columns are both refused: the grid keeps 2 columns and no state signal
    // fires.
    editor.SetParam(0, 4);
    editor.SetParam(2, 65);
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(editor.GetColumnCount(), 2);

    // Growing to 3 rows adds row 2 as unmerged unit cells.
    editor.SetParam(3, 2);
    EXPECT_CONSISTENT(editor);
    EXPECT_TRUE(Has(editor.GetElements(), {2, 0, 1, 1, false}));
    EXPECT_TRUE(Has(editor.GetElements(), {2, 1, 1, 1, false}));
    // Merges a block spanning rows 1 and 2 in column 0. Shrinking back to 2 rows clips it to a
    // single cell at (1,0) that is no longer marked merged.
    Drag(&editor, Cell(1, 0), Cell(2, 0));
    editor.SetParam(2, 2);
    EXPECT_CONSISTENT(editor);
    EXPECT_EQ(editor.GetElements().size(), 4);
    EXPECT_TRUE(Has(editor.GetElements(), {1, 0, 1, 1, false}));

    // Both counts change: the grid is completed or clipped in both directions.
    Drag(&editor, Cell(0, 0), Cell(1, 1));
    // The whole 2 by 2 block stays, and five new unit cells complete the 3 by 3 grid: 6 elements.
    editor.SetParam(3, 3);
    EXPECT_CONSISTENT(editor);
    EXPECT_EQ(editor.GetElements().size(), 6);
    // Shrinking to 1 by 1 clips the block to one unmerged cell, and the last state signal reports
    // false.
    editor.SetParam(1, 1);
    EXPECT_CONSISTENT(editor);
    EXPECT_EQ(Blocks(editor.GetElements()), (std::vector<Block>{{0, 0, 1, 1, false}}));
    EXPECT_FALSE(state.last().at(0).toBool());
}

TEST_F(EditorTest, SaveWritesCountsAndStretchesOnly)
{
    // Snapshot of every ElementItems element before any change; the save must leave them
    // identical.
    const QStringList itemsBefore = ItemsOf(path);
    editor.LoadLayoutElementConfig(kFour);
    // Three rows of two columns give 6 cells; merging the two cells of row 0 below leaves 5.
    editor.SetParam(3, 2);
    Drag(&editor, Cell(0, 0), Cell(0, 1));
    ASSERT_EQ(editor.GetElements().size(), 5);
    QSignalSpy state(&editor, &CConfigurableLayoutWidget::SignalStateChanged);
    // A successful save emits false exactly once.
    editor.Save();
    ASSERT_EQ(state.count(), 1);
    EXPECT_FALSE(state.at(0).at(0).toBool());
    EXPECT_EQ(ItemsOf(path), itemsBefore);
    CGenericDS document;
    ASSERT_TRUE(document.LoadXML(path));
    int named = 0;
    // Only configs named Four get WndSize 5, the element count after the merge; no other config
    // may have it. Their stretch lists hold one entry per row and per column, and the count check
    // requires exactly two configs with that name.
    for (int i = 0; i < document.GetChildrenCount(); ++i) {
        CGenericDS config = document.GetChild(i);
        const bool four = config.GetChildByName("Name").GetValue() == "Four";
        named += four ? 1 : 0;
        EXPECT_EQ(config.GetChildByName("WndSize").GetValue() == "5", four) << i;
        if (four) {
            EXPECT_EQ(config.GetChildByName("RowStretch").GetValue(), "1,1,1");
            EXPECT_EQ(config.GetChildByName("ColumnStretch").GetValue(), "1,1");
        }
    }
    EXPECT_EQ(named, 2);
}

// A failed save leaves the file as it was and the state "unsaved".
TEST_F(EditorTest, FailedSaveKeepsTheUnsavedState)
{
    // Puts a name into the file that GB2312 cannot encode, which makes saving the document fail;
    // before holds the bytes after this edit.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    text.replace("<Name>Nine</Name>", QString::fromUtf8("<Name>Nine 🎥</Name>"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    const QByteArray before = LayoutFixtures::Read(path);

    editor.LoadLayoutElementConfig(kNine);
    Drag(&editor, Cell(0, 0), Cell(1, 1));
    QSignalSpy state(&editor, &CConfigurableLayoutWidget::SignalStateChanged);
    // The refused save emits nothing and leaves the file unchanged byte for byte.
    editor.Save();
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(LayoutFixtures::Read(path), before);

    editor.LoadLayoutElementConfig(kFour);
    Drag(&editor, Cell(0, 0), Cell(1, 1));
    {
        // A second attempt runs under a suite::NoFileGrowth guard, which the test requires to be
        // active, and must also leave the file unchanged.
        const suite::NoFileGrowth full;
        ASSERT_TRUE(full.Active());
        editor.Save();
    }
    // The drag made it unsaved, and no save said otherwise.
    ASSERT_FALSE(state.isEmpty());
    EXPECT_TRUE(state.last().at(0).toBool());
    EXPECT_EQ(LayoutFixtures::Read(path), before);
}

TEST_F(EditorTest, BadFixturesLoadWithoutCrashing)
{
    // Each odd fixture must load. Every layout in it must keep the invariants, stay within 64
    // rows, and survive a drag over (0,0)-(2,2) followed by an undo.
    for (const char* name : {"overlap.xml", "huge.xml", "custom_gb2312.xml"}) {
        CConfigurableLayoutWidget other;
        other.resize(302, 302);
        ASSERT_TRUE(other.Init(LayoutFixtures::Copy(name, dir))) << name;
        QVector<LayoutConfigStruct> configs;
        other.GetLayoutConfigs(configs);
        for (const LayoutConfigStruct& config : configs) {
            other.LoadLayoutElementConfig(config.type);
            EXPECT_CONSISTENT(other);
            EXPECT_LE(other.GetRowCount(), 64);
            Drag(&other, Cell(0, 0), Cell(2, 2));
            other.MoveBack();
            EXPECT_CONSISTENT(other);
        }
    }
}

// Seeded random sequences: loads, resizes, drags, undos and saves.
TEST_F(EditorTest, RandomOperationSequencesKeepTheInvariants)
{
    // Eight types, picked uniformly through pick(8) for the first load and for every load step.
    const Type types[] = {Type(1), kFour, Type(3), kNine, Type(8), Type(100), Type(101), Type(9)};
    // Seeds follow on from the run's seed.
    const unsigned first = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(first));
    // Runs 200 consecutive seeds starting from the run's seed; the trace note lets a failing run
    // be repeated.
    for (quint32 seed = first; seed != first + 200; ++seed) {
        QRandomGenerator random(seed);
        // Uniform integer in [0, bound).
        auto pick = [&](int bound) { return int(random.bounded(quint32(bound))); };
        // Each seed gets a fresh file copy and widget. At 402 by 402, every random point below
        // falls inside the widget, border included.
        const QString file = LayoutFixtures::Copy("standard.xml", dir);
        CConfigurableLayoutWidget subject;
        subject.resize(402, 402);
        ASSERT_TRUE(subject.Init(file));
        Type shown = types[pick(8)];
        subject.LoadLayoutElementConfig(shown);
        QSignalSpy state(&subject, &CConfigurableLayoutWidget::SignalStateChanged);
        // Model of the undo stack: one grid snapshot taken before each drag that emitted a state
        // signal.
        QVector<std::vector<Block>> before;
        for (int step = 0; step < 15; ++step) {
            // Six operations: 0 load, 1 resize, 2 and 3 drag (so drags are twice as likely), 4
            // undo, 5 save.
            const int op = pick(6);
            const int merges = state.count();
            const std::vector<Block> snapshot = Blocks(subject.GetElements());
            switch (op) {
            case 0:
                shown = types[pick(8)];
                subject.LoadLayoutElementConfig(shown);
                // A newly loaded layout has no history to undo.
                before.clear();
                break;
            case 1:
                // Counts range from 0 to 5, so refused zeros are included. A resize that emitted a
                // state signal is taken to end the undo history.
                subject.SetParam(pick(6), pick(6));
                if (state.count() != merges) {
                    before.clear();
                }
                break;
            case 2:
            case 3:
                Drag(&subject, QPoint(pick(402), pick(402)), QPoint(pick(402), pick(402)));
                if (state.count() != merges) {
                    before.append(snapshot);
                }
                break;
            case 4:
                subject.MoveBack();
                // With an empty model, the undo may act or do nothing, so only known snapshots are
                // compared.
                if (!before.isEmpty()) {
                    ASSERT_EQ(Blocks(subject.GetElements()), before.takeLast()) << "seed " << seed << " step " << step;
                }
                break;
            default: {
                // The save must keep every ElementItems unchanged. A second widget reading the
                // saved file must then show the same row and column counts for the shown type.
                const QStringList items = ItemsOf(file);
                subject.Save();
                ASSERT_EQ(ItemsOf(file), items) << "seed " << seed;
                CConfigurableLayoutWidget reader;
                reader.resize(402, 402);
                ASSERT_TRUE(reader.Init(file));
                reader.LoadLayoutElementConfig(shown);
                ASSERT_EQ(reader.CheckInvariants(), QString()) << "seed " << seed;
                ASSERT_EQ(reader.GetRowCount(), subject.GetRowCount()) << "seed " << seed;
                ASSERT_EQ(reader.GetColumnCount(), subject.GetColumnCount()) << "seed " << seed;
                break;
            }
            }
            ASSERT_EQ(subject.CheckInvariants(), QString()) << "seed " << seed << " step " << step << " op " << op;
        }
    }
}

}  // namespace
