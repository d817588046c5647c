/*
 * Tests CPicLabelBufferList inside a CPicLabelBufferArea. Pictures are added in blocks of 100 as
 * scrolling nears the end. Only rows near the view, plus selected labels, hold their pictures.
 * Scrolls, deletions, inserts and even deleting the list, done while a load pass processes events,
 * leave the list consistent. The suite shares twelve small files. Each test gets a fresh list
 * handed to the area and watched through a QPointer. ExpectInvariants runs after each step.
 */
#include "PictureFixtures.h"
#include "pellix/media/pictures/CPicLabel.h"
#include "pellix/media/pictures/CPicLabelBufferArea.h"
#include "pellix/media/pictures/CPicLabelBufferList.h"
#include "suite/testing/TestSeed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

using namespace Pellix;
using PictureFixtures::PictureDir;

// Pictures of 100 x 100 with the gap of 5 in a 525 x 525 view: five per row,
// five rows in view, rows 105 pixels apart.
const unsigned int kView = 525;
// A row step is a 100-pixel picture plus the gap of 5. For example, ScrollToRow(15) sets the
// scroll bar to 14 × 105 = 1470.
const int kRowStep = 105;

// Any label that is not a CPicLabel comes back as null.
QList<CPicLabel*> Labels(CPicLabelBufferList& list)
{
    QList<CPicBaseLabel*> base;
    list.GetPicLabels(&base);
    QList<CPicLabel*> labels;
    for (CPicBaseLabel* label : base) {
        labels << qobject_cast<CPicLabel*>(label);
    }
    return labels;
}

// Rows (from 1) whose labels hold their own picture.
QList<unsigned int> LoadedRows(CPicLabelBufferList& list)
{
    QList<unsigned int> rows;
    const QList<CPicLabel*> labels = Labels(list);
    for (int i = 0; i < labels.size(); ++i) {
        // Five labels per row are assumed, as in the 525-pixel view. A row is recorded once when
        // any of its labels is loaded. For example, loaded labels 0 to 49 give rows 1 to 10.
        const unsigned int row = unsigned(i) / 5 + 1;
        if (labels[i]->IsPictureLoaded() && (rows.isEmpty() || rows.last() != row)) {
            rows << row;
        }
    }
    return rows;
}

// Both ends are included, so Range(5, 19) has 15 values; a start past the end gives an empty list.
QList<unsigned int> Range(unsigned int from, unsigned int to)
{
    QList<unsigned int> values;
    for (unsigned int v = from; v <= to; ++v) {
        values << v;
    }
    return values;
}

// `byBlocks`: the host added pictures only through AddAndShowPics.
void ExpectInvariants(CPicLabelBufferList& list, bool byBlocks = true)
{
    const QList<unsigned int> serials = list.GetAllPicLsh();
    const QList<CPicLabel*> labels = Labels(list);
    ASSERT_EQ(labels.size(), serials.size()) << "one label per picture";
    if (byBlocks && list.GetGroupsAdded() > 0) {
        // Blocks of 100 stop at the path count. For example, two blocks with 250 paths give 200
        // pictures, and three give 250.
        EXPECT_EQ(serials.size(), qMin(list.GetGroupsAdded() * 100, list.GetPathCount())) << "blocks of 100";
    }
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->GetPicLsh(), serials[i]) << "label " << i << " not paired with its picture";
        const unsigned int row = unsigned(i) / list.GetPerRow() + 1;
        // Selected labels are exempt because they keep their picture outside the buffer, as row 11
        // does in the loading test.
        if (labels[i]->IsPictureLoaded() && !labels[i]->IsSelected()) {
            EXPECT_GE(row, list.GetFirstBufferRow()) << "label " << i << " loaded outside the buffer";
            EXPECT_LE(row, list.GetLastBufferRow()) << "label " << i << " loaded outside the buffer";
        }
    }
    if (list.GetTotalRows() > 0) {
        EXPECT_LE(1u, list.GetFirstViewRow());
        EXPECT_LE(list.GetFirstViewRow(), list.GetLastViewRow());
        EXPECT_LE(list.GetLastViewRow(), list.GetTotalRows());
    }
}

class PicLabelBufferListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The files are built once for the whole suite. They alternate between JPEG for even i and
        // PNG for odd i.
        s_dir = new PictureDir;
        for (int i = 0; i < 12; ++i) {
            s_files << s_dir->Make(QStringLiteral("buffered %1.%2").arg(i).arg(i % 2 ? "png" : "jpg"), QSize(40, 30),
                                   QColor::fromHsv(i * 30, 200, 200));
        }
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
        s_files.clear();
    }
    void SetUp() override
    {
        // The area takes the list. Deleting the area destroys the list, as the last test checks,
        // so no test deletes it itself.
        list = new CPicLabelBufferList(kView, kView, 100, 100);
        area.SetPicLabelList(list);
        area.show();
    }
    static QStringList Paths(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // The twelve files repeat. Paths(250) uses each about 21 times, and the list still
            // gives every path its own serial.
            paths << s_files.at(i % s_files.size());
        }
        return paths;
    }
    void ScrollToRow(unsigned int row) { area.verticalScrollBar()->setValue(int(row - 1) * kRowStep); }

    static PictureDir* s_dir;
    static QStringList s_files;
    CPicLabelBufferArea area{kView, kView, 100, 100};
    QPointer<CPicLabelBufferList> list;
};

PictureDir* PicLabelBufferListTest::s_dir = nullptr;
QStringList PicLabelBufferListTest::s_files;

TEST_F(PicLabelBufferListTest, GrowsByBlocksNearTheEnd)
{
    // All 250 serials are returned at once, although the first scroll step still sees only the
    // first block of 100 pictures.
    EXPECT_EQ(list->AddAndShowPics(Paths(250)), Range(1, 250));
    const struct {
        unsigned int row;
        int pictures;
        unsigned int totalRows;
    } steps[] = {
        {10, 100, 20},  // 10 + 5 rows do not pass 90 % of 20
        {14, 200, 40},  // 14 + 5 do
        {32, 250, 50},
        {46, 250, 50},  // every path is in
    };
    // The steps build on each other. For example, at row 32 the view ends at 37, which passes 90 %
    // of 40, so the last 50 paths are added, giving 250 pictures in 50 rows.
    for (const auto& step : steps) {
        ScrollToRow(step.row);
        EXPECT_EQ(list->GetFirstViewRow(), step.row);
        EXPECT_EQ(list->GetAllPicLsh().size(), step.pictures) << "row " << step.row;
        EXPECT_EQ(list->GetTotalRows(), step.totalRows);
        ExpectInvariants(*list);
    }
    // The numbers given out first are the ones the later blocks got.
    EXPECT_EQ(list->GetAllPicLsh(), Range(1, 250));
    // A missing file still gets a serial: the next one after 250.
    EXPECT_EQ(list->AddPic(s_dir->Path() + QStringLiteral("/not there.png")), 251u);
}

TEST_F(PicLabelBufferListTest, KeepsPicturesLoadedNearTheView)
{
    // The 150 pictures make 30 rows, five of them in view. Loading covers the view and five rows
    // on each side, cut at row 1 and at the last row. At row 15 that is rows 10 to 24.
    list->AddAndShowPics(Paths(150));
    EXPECT_EQ(LoadedRows(*list), Range(1, 10));
    ScrollToRow(15);
    ASSERT_EQ(list->GetTotalRows(), 30u);
    EXPECT_EQ(LoadedRows(*list), Range(10, 24));
    // Serial 51 is the first label of row 11, since (51 − 1) / 5 + 1 = 11.
    list->SetPicSelected(51, true);  // row 11
    ScrollToRow(25);
    EXPECT_EQ(LoadedRows(*list), QList<unsigned int>{11} + Range(20, 30));

    const struct {
        int bufferSize;
        unsigned int row;
        bool keepSelection;
        QList<unsigned int> loaded;
    } cases[] = {
        {1, 10, true, Range(5, 19)},
        {0, 11, false, Range(11, 15)},
        {0, 10, false, Range(10, 14)},
        {1, 26, true, QList<unsigned int>{11} + Range(21, 30)},
    };
    for (const auto& c : cases) {
        list->SetBufferAreaSize(c.bufferSize);
        if (!c.keepSelection) {
            list->SetNoSelectedPic();
        } else {
            list->SetPicSelected(51, true);
        }
        ScrollToRow(c.row);
        EXPECT_EQ(LoadedRows(*list), c.loaded) << "size " << c.bufferSize << " row " << c.row;
        ExpectInvariants(*list);
    }
}

TEST_F(PicLabelBufferListTest, ScrollDuringAPassIsCaughtUpOnce)
{
    list->AddAndShowPics(Paths(100));
    QSignalSpy rows(&area, &CPicLabelBufferArea::SignalViewRowChanged);
    QSignalSpy started(list.data(), &CPicLabelBufferList::SignalLoadStart);
    QSignalSpy finished(list.data(), &CPicLabelBufferList::SignalLoadFinished);
    // Runs inside the pass, when it lets Qt process events.
    QMetaObject::invokeMethod(
        &area,
        [this] {
            ScrollToRow(8);
            ScrollToRow(12);
        },
        Qt::QueuedConnection);
    ScrollToRow(6);
    // The catch-up for row 12 is reported from inside the pass for row 6.
    ASSERT_EQ(rows.count(), 2);
    // The sum 18 is 6 + 12, so the passing row 8 is never reported. Only the latest row is caught
    // up, once.
    EXPECT_EQ(rows.at(0).at(0).toUInt() + rows.at(1).at(0).toUInt(), 18u);
    EXPECT_EQ(list->GetFirstViewRow(), 12u);
    EXPECT_EQ(started.count(), finished.count());
    EXPECT_FALSE(list->IsLoading());
    ExpectInvariants(*list);
}

TEST_F(PicLabelBufferListTest, ChangesDuringAPassStopIt)
{
    // Deleting the pictures from a slot in the middle of a pass.
    list->AddAndShowPics(Paths(100));
    QSignalSpy paging(list.data(), &CPicLabelList::SignalSetPageInfo);
    QSignalSpy started(list.data(), &CPicLabelBufferList::SignalLoadStart);
    QSignalSpy finished(list.data(), &CPicLabelBufferList::SignalLoadFinished);
    QMetaObject::invokeMethod(
        &area, [this] { list->DelAllPics(); }, Qt::QueuedConnection);
    ScrollToRow(9);
    EXPECT_TRUE(list->GetAllPicLsh().isEmpty());
    EXPECT_TRUE(Labels(*list).isEmpty());
    EXPECT_EQ(list->height(), int(kView));
    EXPECT_EQ(paging.count(), 0);
    EXPECT_EQ(started.count(), finished.count());
    ExpectInvariants(*list);

    // Starting another pass and inserting a picture from a slot.
    list->AddAndShowPics(Paths(100));
    QMetaObject::invokeMethod(
        &area,
        [this] {
            // Inserting one picture and deleting one leaves 100. The later scroll to row 11 wins
            // over row 3, so the loaded rows are 6 to 20.
            list->OnCurrentRowChanged(3);
            list->InsertPic(2, s_files.at(5));
            list->DelPics(list->GetAllPicLsh().at(7));
        },
        Qt::QueuedConnection);
    ScrollToRow(11);
    EXPECT_EQ(Labels(*list).size(), 100);
    EXPECT_EQ(list->GetFirstViewRow(), 11u);
    EXPECT_EQ(LoadedRows(*list), Range(6, 20));
    EXPECT_EQ(Labels(*list).at(2)->GetPicPath(), s_files.at(5));

    // Deleting the list itself.
    QMetaObject::invokeMethod(
        &area, [this] { delete list.data(); }, Qt::QueuedConnection);
    ScrollToRow(2);
    EXPECT_FALSE(list);
    area.verticalScrollBar()->setValue(0);
}

TEST_F(PicLabelBufferListTest, NarrowViewsAndAnUninitialisedArea)
{
    // The view is narrower and lower than one picture, yet it still gets one picture per row, one
    // view row and 12 rows in all.
    CPicLabelBufferList narrow(60, 40, 100, 100);
    narrow.AddAndShowPics(Paths(12));
    EXPECT_EQ(narrow.GetViewRows(), 1u);
    EXPECT_EQ(narrow.GetTotalRows(), 12u);
    narrow.OnCurrentRowChanged(3);
    ExpectInvariants(narrow);

    CPicLabelBufferArea bare;
    QSignalSpy rows(&bare, &CPicLabelBufferArea::SignalViewRowChanged);
    // The area is default-constructed and gets this call before it has any list. The test expects
    // it to emit no row change, even after a list is set and it is scrolled.
    bare.OnSrcollValueChanged(400);
    auto* hosted = new CPicLabelBufferList(kView, kView, 100, 100);
    bare.SetPicLabelList(hosted);
    hosted->AddAndShowPics(Paths(100));
    bare.show();
    bare.verticalScrollBar()->setValue(300);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(bare.GetPicLabelList(), hosted);
}

TEST_F(PicLabelBufferListTest, InsertAndDeleteKeepLabelsPaired)
{
    // The picture added and then deleted here still used up serial 1.
    list->AddPic(s_files.at(0));
    list->DelAllPics();
    // Numbers continue after those given before.
    EXPECT_EQ(list->AddAndShowPics(Paths(30)), Range(2, 31));
    const unsigned int inserted = list->InsertPic(4, s_files.at(7));
    EXPECT_EQ(inserted, 32u);
    // Pictures added by AddPic or InsertPic fall outside the blocks, so the block count check is
    // switched off.
    ExpectInvariants(*list, false);
    EXPECT_EQ(Labels(*list).at(4)->GetPicLsh(), inserted);
    EXPECT_TRUE(list->DelPics(QList<unsigned int>{2, 3, 20}));
    ExpectInvariants(*list, false);
    EXPECT_EQ(Labels(*list).size(), 28);
    // 28 labels fill rows 1 to 6, and all six lie within the view and its buffer.
    EXPECT_EQ(LoadedRows(*list), Range(1, 6));
}

TEST_F(PicLabelBufferListTest, FuzzedSequencesKeepInvariants)
{
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    QRandomGenerator rng(seed);
    for (int step = 0; step < 60; ++step) {
        // Ops 1 and 2 both scroll, so scrolling is drawn twice as often. Op 3 selects in two
        // thirds of its draws and sets a buffer size from 0 to 2.
        const int op = rng.bounded(5);
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
        switch (op) {
        case 0:
            list->DelAllPics();
            list->AddAndShowPics(Paths(rng.bounded(360)));
            break;
        case 1:
        case 2:
            area.verticalScrollBar()->setValue(rng.bounded(area.verticalScrollBar()->maximum() + 1));
            break;
        case 3: {
            const QList<unsigned int> serials = list->GetAllPicLsh();
            if (!serials.isEmpty()) {
                list->SetPicSelected(serials.at(rng.bounded(serials.size())), rng.bounded(3) != 0);
            }
            list->SetBufferAreaSize(rng.bounded(3));
            break;
        }
        default:
            // The queued deletion runs inside a pass if the scroll starts one. Otherwise
            // processEvents runs it afterwards, so every step ends with the list emptied.
            QMetaObject::invokeMethod(
                &area, [this] { list->DelAllPics(); }, Qt::QueuedConnection);
            area.verticalScrollBar()->setValue(rng.bounded(area.verticalScrollBar()->maximum() + 1));
            QCoreApplication::processEvents();
            break;
        }
        ASSERT_FALSE(list->IsLoading());
        ExpectInvariants(*list);
        // The invariants end in fatal checks, and later steps would only repeat the failure.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The area's list goes with the area, in the middle of its teardown: under
// the sanitizers a signal reaching the half-destroyed area is reported.
TEST_F(PicLabelBufferListTest, HostRebuildingDestroysTheAreaWithItsListCleanly)
{
    // The list is destroyed both when idle and after OnLoadStart has marked the area as loading.
    // Each time the list must go with the area.
    for (const bool loading : {false, true}) {
        SCOPED_TRACE(loading ? "during a pass" : "idle");
        auto* area = new CPicLabelBufferArea(kView, kView, 100, 100);
        QPointer<CPicLabelBufferList> hosted = new CPicLabelBufferList(kView, kView, 100, 100);
        area->SetPicLabelList(hosted);
        hosted->AddAndShowPics(Paths(40));
        if (loading) {
            area->OnLoadStart();
        }
        delete area;
        EXPECT_TRUE(hosted.isNull());
    }
}

}  // namespace
