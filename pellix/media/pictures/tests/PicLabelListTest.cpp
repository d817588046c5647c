/*
 * Tests CPicLabelList, which numbers pictures with rising serials and never reuses them. It covers
 * insertion by index, removal of duplicate paths, how the widget size splits pictures into pages,
 * the all-in-one mode, keeping a model in step, and captions and tips. It also covers mouse
 * selection by click, Ctrl-click and rubber band, and host slots that rebuild the page from a
 * label's own event. ExpectInvariants holds the list's promises and runs after the scripted cases
 * and after each of 400 random steps.
 */
#include "PictureFixtures.h"
#include "pellix/media/pictures/CDataItem.h"
#include "pellix/media/pictures/CPicDataModel.h"
#include "pellix/media/pictures/CPicLabel.h"
#include "pellix/media/pictures/CPicLabelList.h"
#include "suite/testing/TestSeed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;
using PictureFixtures::PictureDir;

// The value returned when no picture is added or none exists.
const unsigned int kNoPic = CPicLabelList::kNoPic;

// The list's promises, checked after every operation.
void ExpectInvariants(CPicLabelList& list, const CPicDataModel* model, QSet<unsigned int>* everGiven)
{
    // Each serial must appear once. When everGiven is set, it collects every serial seen, for the
    // reuse check in the fuzz test.
    const QList<unsigned int> all = list.GetAllPicLsh();
    const QSet<unsigned int> unique(all.begin(), all.end());
    ASSERT_EQ(unique.size(), all.size()) << "serials not unique";
    if (everGiven) {
        for (unsigned int serial : all) {
            everGiven->insert(serial);
        }
    }
    const QList<tagPicGroupInfo> pages = list.GetPageRecords();
    QList<unsigned int> covered;
    for (const tagPicGroupInfo& page : pages) {
        EXPECT_EQ(page.listLsh.size(), page.iCount);
        covered << page.listLsh;
    }
    if (!pages.isEmpty()) {
        // The pages, joined in order, must equal the full list. For example, pages {1–8} and {9,
        // 10} give 1 to 10.
        EXPECT_EQ(covered, all) << "pages do not cover the pictures in order";
        EXPECT_GE(list.GetCurrentPage(), 1u);
        EXPECT_LE(list.GetCurrentPage(), list.GetPageCount());
    }
    // With no pages, the page count must be 0.
    EXPECT_EQ(list.GetPageCount(), unsigned(pages.size()));

    QList<CPicBaseLabel*> labels;
    ASSERT_TRUE(list.GetPicLabels(&labels));
    // A recorded selection may only name labels now on screen, so changing or rebuilding a page
    // must drop the others.
    for (CPicBaseLabel* label : list.GetRecordedSelection()) {
        EXPECT_TRUE(labels.contains(label)) << "selected label not on screen";
    }
    if (model) {
        // With a model, there is exactly one non-null item for each serial.
        EXPECT_EQ(model->GetItemNum(), all.size());
        for (unsigned int serial : all) {
            EXPECT_NE(model->GetItem(serial), nullptr);
        }
    }
}

// Serials of the labels on screen, in order.
QList<unsigned int> OnScreen(CPicLabelList& list)
{
    QList<CPicBaseLabel*> labels;
    list.GetPicLabels(&labels);
    QList<unsigned int> serials;
    for (CPicBaseLabel* label : labels) {
        serials << label->GetPicLsh();
    }
    return serials;
}

class PicLabelListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 12; ++i) {
            paths << dir.Make(QStringLiteral("pic %1.jpg").arg(i), QSize(120, 90), QColor::fromHsv(i * 30, 200, 200));
        }
    }
    PictureDir dir;
    QStringList paths;
};

TEST_F(PicLabelListTest, SerialsAreNeverReused)
{
    CPicLabelList list(100, 100);
    // A path already in the list returns its old serial. AddPics with the same path twice gives
    // two new serials, and serials keep rising after DelAllPics.
    EXPECT_EQ(list.AddPic(paths[0]), 1u);
    EXPECT_EQ(list.AddPic(paths[1]), 2u);
    EXPECT_EQ(list.AddPic(paths[2]), 3u);
    EXPECT_EQ(list.AddPic(paths[1]), 2u);  // de-duplicated
    EXPECT_EQ(list.AddPics({paths[5], paths[5]}), (QList<unsigned int>{4, 5}));
    EXPECT_TRUE(list.DelAllPics());
    EXPECT_EQ(list.AddPic(paths[0]), 6u);
    EXPECT_EQ(list.GetFirstPicLsh(), 6u);
    EXPECT_EQ(list.GetNextPicLsh(6), kNoPic);
    list.DelAllPics();
    EXPECT_EQ(list.GetFirstPicLsh(), kNoPic);
}

TEST_F(PicLabelListTest, InsertAtIndexes)
{
    CPicLabelList list(100, 100);
    list.AddPics({paths[0], paths[1]});
    const struct {
        int index;
        QString path;
        unsigned int expected;
        int count;
    } cases[] = {
        {-1, paths[3], kNoPic, 2}, {3, paths[3], kNoPic, 2},  // out of range adds nothing
        {0, paths[0], 1, 2},                                  // same path at that index
        {1, paths[0], 3, 3},                                  // same path elsewhere: a new picture
        {3, paths[4], 4, 4},                                  // at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.InsertPic(c.index, c.path), c.expected) << c.index;
        EXPECT_EQ(list.GetAllPicLsh().size(), c.count);
    }
    EXPECT_EQ(list.GetAllPicLsh(), (QList<unsigned int>{1, 3, 2, 4}));
    EXPECT_EQ(list.GetNextPicLsh(3), 2u);
    // IsContain takes a path and returns an index, or takes a serial and returns −1 when it is
    // absent.
    EXPECT_EQ(list.IsContain(paths[4]), 3);
    EXPECT_EQ(list.IsContain(77u), -1);
    EXPECT_FALSE(list.UpdatePic(77, paths[0]));
    EXPECT_FALSE(list.DelPics(77u));
    // An empty list of serials succeeds; an unknown serial fails.
    EXPECT_TRUE(list.DelPics(QList<unsigned int>{}));
}

TEST_F(PicLabelListTest, PagesByWidgetSize)
{
    CPicLabelList list(100, 100);
    list.resize(420, 210);
    QSignalSpy pageInfo(&list, &CPicLabelList::SignalSetPageInfo);
    QStringList ten = paths.mid(0, 10);
    list.AddPics(ten);
    ASSERT_EQ(pageInfo.count(), 1);
    // The one page report reads (total 2, current 1): four per row and two rows make pages of 8
    // and 2.
    EXPECT_EQ(pageInfo.last().at(0).toUInt(), 2u);
    EXPECT_EQ(pageInfo.last().at(1).toUInt(), 1u);
    const QList<tagPicGroupInfo> pages = list.GetPageRecords();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].iCount, 8);
    EXPECT_EQ(pages[0].iPerRow, 4);
    EXPECT_EQ(pages[0].iRows, 2);
    EXPECT_EQ(pages[1].iCount, 2);
    EXPECT_EQ(pages[1].iRows, 1);

    EXPECT_TRUE(list.ShowPage(2));
    EXPECT_EQ(OnScreen(list), (QList<unsigned int>{9, 10}));
    // Out-of-range pages return false and leave page 2 current.
    EXPECT_FALSE(list.ShowPage(0));
    EXPECT_FALSE(list.ShowPage(3));
    EXPECT_EQ(list.GetCurrentPage(), 2u);
    ExpectInvariants(list, nullptr, nullptr);

    // The current page falls back to the last one.
    list.DelPics(QList<unsigned int>{9, 10});
    EXPECT_EQ(list.GetCurrentPage(), 1u);
    // Emptying page 2 moves the list to page 1 and reports one page. DelAllPics then reports (0,
    // 0).
    EXPECT_EQ(pageInfo.last().at(0).toUInt(), 1u);
    list.DelAllPics();
    EXPECT_EQ(pageInfo.last().at(0).toUInt(), 0u);
    EXPECT_EQ(pageInfo.last().at(1).toUInt(), 0u);
}

TEST_F(PicLabelListTest, AllInOneGrowsWithoutSignal)
{
    CPicLabelList list(100, 100);
    list.resize(420, 210);
    list.SetShowMode(CPicLabelList::ShowAllInOne);
    QSignalSpy pageInfo(&list, &CPicLabelList::SignalSetPageInfo);
    list.AddPics(paths.mid(0, 10));
    EXPECT_EQ(pageInfo.count(), 0);
    // The height 315 is three rows of 105, since ten pictures at four per row need three rows. The
    // single page holds them all, and no page report is sent.
    EXPECT_EQ(list.height(), 315);
    EXPECT_EQ(list.GetPageRecords().size(), 1);
    EXPECT_TRUE(list.ShowPage(1));
    EXPECT_EQ(list.GetPictureCount(), 10);
}

TEST_F(PicLabelListTest, TooSmallToPage)
{
    CPicLabelList list(100, 100);
    list.resize(105, 300);
    QSignalSpy pageInfo(&list, &CPicLabelList::SignalSetPageInfo);
    list.AddPics(paths.mid(0, 3));
    EXPECT_EQ(pageInfo.count(), 0);
    // At 105 × 300, and later at 300 × 50, the list has no pages and sends no report.
    EXPECT_TRUE(list.GetPageRecords().isEmpty());
    EXPECT_FALSE(list.ShowPage(1));
    list.resize(300, 50);
    EXPECT_TRUE(list.GetPageRecords().isEmpty());
}

TEST_F(PicLabelListTest, ModelItemsAndSelectedCopies)
{
    CPicDataModel model;
    CPicDataModel chosen;
    CPicLabelList list(100, 100);
    list.resize(420, 210);
    // The model is set before adding, so each new serial gets an item in it.
    list.SetModel(&model);
    list.AddPics(paths.mid(0, 4));
    ExpectInvariants(list, &model, nullptr);
    model.GetItem(2)->InsertPairData(QStringLiteral("k"), 2);
    list.ShowPage(1);
    list.SetPicSelected(2, true);
    list.SetPicSelected(3, true);
    // The selected serials are returned in order, and chosen receives the model's own item
    // pointers.
    EXPECT_EQ(list.GetSelectedPics(&chosen), (QList<unsigned int>{2, 3}));
    EXPECT_EQ(chosen.GetItem(2), model.GetItem(2));
    EXPECT_EQ(list.GetSelectedPicCount(), 2);
    list.DelPics(1u);
    ExpectInvariants(list, &model, nullptr);

    CPicLabelList bare(100, 100);
    bare.resize(420, 210);
    bare.AddPic(paths[0]);
    bare.ShowPage(1);
    bare.SelectAllPics();
    // Chosen is emptied first; it now holds only serial 1, with a null item, because this list has
    // no model.
    EXPECT_EQ(bare.GetSelectedPics(&chosen), (QList<unsigned int>{1}));
    EXPECT_EQ(chosen.GetItemNum(), 1);
    EXPECT_EQ(chosen.GetItem(1), nullptr);
}

TEST_F(PicLabelListTest, CaptionsAndTips)
{
    CPicLabelList list(100, 100);
    list.resize(420, 210);
    list.AddPics(paths.mid(0, 3));
    list.SetPicText(2, QStringLiteral("Gate"));
    // Tips go to the pictures in order, and the fourth has no picture. The caption on serial 2
    // overrides its tip.
    list.SetLabelTips({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("extra")});
    list.ShowPage(1);
    EXPECT_EQ(list.GetPicLabel(1)->toolTip(), QStringLiteral("a"));
    EXPECT_EQ(list.GetPicLabel(2)->toolTip(), QStringLiteral("Gate"));
    EXPECT_EQ(list.GetPicLabel(9), nullptr);
}

class PicLabelListMouseTest : public PicLabelListTest {
protected:
    void SetUp() override
    {
        PicLabelListTest::SetUp();
        // Eight pictures fill the one page as two rows of four. The window is exposed before any
        // events are sent to it.
        list.resize(420, 210);
        list.AddPics(paths.mid(0, 8));
        list.ShowPage(1);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QApplication::processEvents();
    }
    QPoint Centre(unsigned int serial) { return list.GetPicLabel(serial)->geometry().center(); }
    QList<unsigned int> Selected()
    {
        QList<unsigned int> serials;
        for (unsigned int serial : OnScreen(list)) {
            if (list.GetPicLabel(serial)->IsSelected()) {
                serials << serial;
            }
        }
        return serials;
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
    {
        QTest::mousePress(&list, Qt::LeftButton, modifiers, from);
        // The move carries the held left button, which the band needs between press and release.
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&list, &move);
        QTest::mouseRelease(&list, Qt::LeftButton, modifiers, to);
    }
    CPicLabelList list{100, 100};
};

TEST_F(PicLabelListMouseTest, ClickCtrlClickAndBands)
{
    QSignalSpy changed(&list, &CPicLabelList::SignalPicSelectChanged);
    QSignalSpy clicked(&list, &CPicLabelList::SignalLabelClicked);
    QTest::mouseClick(list.GetPicLabel(2), Qt::LeftButton);
    EXPECT_EQ(Selected(), (QList<unsigned int>{2}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);

    QTest::mouseClick(list.GetPicLabel(3), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (QList<unsigned int>{2, 3}));
    EXPECT_EQ(changed.count(), 2);
    QTest::mouseClick(list.GetPicLabel(2), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (QList<unsigned int>{3}));
    EXPECT_EQ(changed.count(), 3);

    // A plain click on the one selected label empties the record first: signal.
    QTest::mouseClick(list.GetPicLabel(3), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 4);

    // A band from empty space over labels 5 and 6 (second row).
    list.SetNoSelectedPic();
    // The band runs from the empty bottom-right corner to the centre of label 6 and selects 6, 7
    // and 8.
    Drag(QPoint(415, 205), Centre(6), Qt::NoModifier);
    EXPECT_EQ(Selected(), (QList<unsigned int>{6, 7, 8}));
    EXPECT_EQ(changed.count(), 5);
    // Ctrl-band toggles against the recorded selection.
    Drag(QPoint(415, 205), Centre(7), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (QList<unsigned int>{6}));
    // Empty press and release without change: no signal.
    const int before = changed.count();
    Drag(QPoint(415, 205), QPoint(416, 206), Qt::ControlModifier);
    EXPECT_EQ(changed.count(), before);
    ExpectInvariants(list, nullptr, nullptr);
}

TEST_F(PicLabelListMouseTest, HostRebuildingFromALabelsClickIsSafe)
{
    int rebuilds = 0;
    // Both slots rebuild the page while a label is still handling its own mouse event.
    QObject::connect(&list, &CPicLabelList::SignalLabelClicked, [&] {
        ++rebuilds;
        list.ShowPage(1);
    });
    QObject::connect(&list, &CPicLabelList::SignalLabelDbClicked, [&](unsigned int serial) {
        list.DelPics(serial);
        list.ShowPage(1);
    });
    // Events go straight to the labels, as the window would deliver them.
    QPointer<CPicBaseLabel> pressed = list.GetPicLabel(2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pressed, &press);
    ASSERT_TRUE(pressed);
    // After the rebuild, the pressed label is hidden but still alive. It is deleted only once the
    // deferred deletions are flushed below.
    EXPECT_TRUE(pressed->isHidden());
    QPointer<CPicBaseLabel> doubled = list.GetPicLabel(3);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(doubled, &dbl);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pressed);
    EXPECT_FALSE(doubled);
    // Only the press emitted a click; the double-click goes to the deleting slot.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(list.IsContain(3u), -1);
    EXPECT_EQ(list.GetPictureCount(), 7);
    ExpectInvariants(list, nullptr, nullptr);
}

TEST_F(PicLabelListTest, FuzzedSequencesKeepInvariants)
{
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    QRandomGenerator rng(seed);
    CPicDataModel model;
    CPicLabelList list(40, 30);
    list.SetModel(&model);
    list.resize(200, 120);
    list.show();
    QSet<unsigned int> everGiven;
    unsigned int lastGiven = 0;
    for (int step = 0; step < 400; ++step) {
        const QString path = paths.at(rng.bounded(paths.size()));
        QList<unsigned int> all = list.GetAllPicLsh();
        // The value 1000 stands in as an absent serial when the list is empty. Serial 5000 in
        // DelPics is always absent.
        const unsigned int some = all.isEmpty() ? 1000 : all.at(rng.bounded(all.size()));
        QList<unsigned int> newSerials;
        switch (rng.bounded(12)) {
        case 0:
            newSerials << list.AddPic(path);
            break;
        case 1:
            newSerials << list.AddPics({path, paths.at(rng.bounded(paths.size()))});
            break;
        case 2:
            // The index range runs from −2 to size + 2, so out-of-range inserts are drawn too.
            newSerials << list.InsertPic(rng.bounded(-2, all.size() + 3), path);
            break;
        case 3:
            list.UpdatePic(some, path);
            break;
        case 4:
            list.DelPics(QList<unsigned int>{some, 5000});
            break;
        case 5:
            if (rng.bounded(8) == 0) {
                list.DelAllPics();
            }
            break;
        case 6:
            list.ShowPage(rng.bounded(0, int(list.GetPageCount()) + 2));
            break;
        case 7:
            list.resize(rng.bounded(20, 400), rng.bounded(20, 300));
            break;
        case 8:
            list.SetShowMode(rng.bounded(2) ? CPicLabelList::ShowAllInOne : CPicLabelList::ShowByPage);
            // The height limits are reset after each mode switch, before the next resize.
            list.setMinimumHeight(0);
            list.setMaximumHeight(QWIDGETSIZE_MAX);
            break;
        case 9:
        case 10: {
            const QPoint a(rng.bounded(list.width() + 1), rng.bounded(list.height() + 1));
            const QPoint b(rng.bounded(list.width() + 1), rng.bounded(list.height() + 1));
            const Qt::KeyboardModifiers mods = rng.bounded(2) ? Qt::ControlModifier : Qt::NoModifier;
            QTest::mousePress(&list, Qt::LeftButton, mods, a);
            QMouseEvent move(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(&list, &move);
            QTest::mouseRelease(&list, Qt::LeftButton, mods, b);
            break;
        }
        default:
            list.RefreshCurrentPage();
            break;
        }
        for (unsigned int serial : newSerials) {
            // Only serials above the highest seen so far count as new, because removing duplicates
            // can return an older one. Such a new serial must never be in everGiven, which
            // ExpectInvariants fills just after this check.
            if (serial != kNoPic && serial > lastGiven) {
                EXPECT_FALSE(everGiven.contains(serial)) << "serial reused " << serial;
                lastGiven = serial;
            }
        }
        ExpectInvariants(list, &model, &everGiven);
        if (::testing::Test::HasFailure()) {
            FAIL() << "at step " << step;
        }
        // Every 50 steps, events are processed so that posted and deferred-delete events run.
        if (step % 50 == 0) {
            QApplication::processEvents();
        }
    }
}

}  // namespace
