/*
 * Drives CPictureGroup, a paged view of titled picture grids, through adding, modifying, deleting,
 * folding, paging, showing one group, selection, title-bar buttons and resizing. Each test checks
 * the layout through GetParts. The fixture prepares forty small pictures and a 600-wide window
 * whose content height is 400, which the layout divides into pages. ExpectInvariants holds the
 * shared checks: part pages never decrease, the current page is in range, every shown title and
 * grid lies on the current page, and, given an Expected record, the held paths match what was
 * added, folded or hidden. The last test applies random operations from a logged seed and runs
 * these checks after each one.
 */
#include "PictureFixtures.h"
#include "pellix/media/pictures/CPicBaseLabel.h"
#include "pellix/media/pictures/CPicLabelList.h"
#include "pellix/media/pictures/CPictureGroup.h"
#include "suite/testing/TestSeed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;
using PictureFixtures::PictureDir;

// Title 30, pictures 100 x 100 (items 102), indent 8. A widget of 600 x
// (H + 16 + page bar) gives five pictures per row and a content height H.
const int kTitle = 30;
// Height of one grid row: a 102-pixel item plus 5 pixels of spacing. A one-row part measures kStep
// + 5 = 112.
const int kStep = 102 + 5;
const int kWidth = 600;

// Turns a wanted content height into a widget height by adding 16 and the page bar's height, e.g.
// content 400 gives 416 plus the bar. The bar height is read from the group rather than fixed.
int HeightFor(int contentHeight, const CPictureGroup& group)
{
    return contentHeight + 16 + int(group.GetPageCtrlHeiht());
}

// What the test asked the widget to hold.
struct Expected {
    // Paths per serial in the order the group should hold them; QMap keeps serials sorted so its
    // keys can be compared with GetGroups.
    QMap<unsigned int, QStringList> pictures;
    // Serials whose grids should be folded, each leaving one part without paths.
    QList<unsigned int> folded;
    // Serial last passed to ShowCurGroup, or 0 when all groups are shown; other groups must then
    // have only page-0 parts without paths.
    unsigned int shown = 0;
};

QList<CPicBaseLabel*> LabelsOf(CPictureGroup& group, unsigned int serial)
{
    // Empty when GetPicListbyLsh finds no grid for the serial, such as for an absent group.
    QList<CPicBaseLabel*> labels;
    CPicLabelList* grid = nullptr;
    if (group.GetPicListbyLsh(serial, &grid)) {
        grid->GetPicLabels(&labels);
    }
    return labels;
}

// The widget's promises; `placed` when the last paging could place every group.
void ExpectInvariants(CPictureGroup& group, const Expected* expected, bool placed)
{
    const QList<tagGroupPicInfo> parts = group.GetParts();
    const unsigned int current = group.GetPageNO();
    int lastPage = 0;
    // Parts on page 0 are on no page. The rest must come in non-decreasing page order, and the
    // last one's page must equal the page count.
    for (const tagGroupPicInfo& part : parts) {
        if (part.iPageNO != 0) {
            EXPECT_GE(part.iPageNO, lastPage) << "pages decrease along the parts";
            lastPage = part.iPageNO;
        }
    }
    if (lastPage > 0) {
        EXPECT_EQ(group.GetPageCount(), unsigned(lastPage));
    }
    // This holds even when every part is on page 0 and the count check above is skipped.
    EXPECT_GE(current, 1u);
    EXPECT_LE(current, group.GetPageCount());

    // Finds a part of the group on the current page; with title set, the part must also show the
    // title bar, which continuation parts do not.
    auto partOnPage = [&](unsigned int serial, bool title) {
        for (const tagGroupPicInfo& part : parts) {
            if (part.uGroupLsh == serial && part.iPageNO == int(current) && (!title || part.bShowTitle)) {
                return &part;
            }
        }
        return static_cast<const tagGroupPicInfo*>(nullptr);
    };
    for (unsigned int serial : group.GetShownTitleGroups()) {
        EXPECT_NE(partOnPage(serial, true), nullptr) << "title bar of group " << serial << " not on this page";
    }
    // Every group that has a grid needs a part on this page. After a full placement that grid has
    // a single page holding exactly that part's pictures, not the whole group's.
    for (unsigned int serial : group.GetGroups()) {
        CPicLabelList* grid = nullptr;
        if (!group.GetPicListbyLsh(serial, &grid)) {
            continue;
        }
        const tagGroupPicInfo* part = partOnPage(serial, false);
        ASSERT_NE(part, nullptr) << "grid of group " << serial << " not on this page";
        if (placed) {
            EXPECT_EQ(grid->GetPageCount(), 1u) << "grid of group " << serial << " pages";
            EXPECT_EQ(grid->GetPictureCount(), part->listPaths.size());
        }
    }
    // After a too-small resize the layout may not have placed every group, so the content checks
    // are skipped.
    if (!expected || !placed) {
        return;
    }
    EXPECT_EQ(group.GetGroups(), expected->pictures.keys());
    // Collects listPaths over all of a group's parts. A hidden group must hold no paths at all, a
    // folded group one part without paths, and any other group its expected paths in order across
    // its parts.
    for (unsigned int serial : group.GetGroups()) {
        QStringList held;
        int count = 0;
        for (const tagGroupPicInfo& part : parts) {
            if (part.uGroupLsh != serial) {
                continue;
            }
            ++count;
            held << part.listPaths;
            if (expected->shown != 0 && serial != expected->shown) {
                EXPECT_EQ(part.iPageNO, 0) << "hidden group " << serial;
            }
        }
        if (expected->shown != 0 && serial != expected->shown) {
            EXPECT_TRUE(held.isEmpty());
        } else if (expected->folded.contains(serial)) {
            EXPECT_EQ(count, 1) << "folded group " << serial;
            EXPECT_TRUE(held.isEmpty());
        } else {
            EXPECT_EQ(held, expected->pictures.value(serial)) << "group " << serial;
        }
    }
}

class PictureGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names carry the index and alternate jpg and png, and hues step 9 degrees so neighbouring
        // pictures differ.
        for (int i = 0; i < 40; ++i) {
            paths << dir.Make(QStringLiteral("group pic %1.%2").arg(i).arg(i % 2 ? "png" : "jpg"), QSize(32, 24),
                              QColor::fromHsv(i * 9, 200, 200));
        }
        // Title height 30, 100x100 pictures and indent 8; the geometry numbers in the tests below
        // depend on these values.
        group.Init(kTitle, 100, 100, 8);
        group.resize(kWidth, HeightFor(400, group));
        // Showing the window makes title bars visible, which ExpandButton requires.
        group.show();
    }
    // A slice of the prepared paths; a count of 0 gives an empty list.
    QStringList Pics(int from, int count) const { return paths.mid(from, count); }
    // The expand button of a group's title bar on screen.
    QPushButton* ExpandButton(unsigned int serial)
    {
        // Title bars are found by object name and matched by their label's tooltip, which holds
        // the group title. Only visible bars count, so bars on other pages are skipped. An
        // unfolded bar has m_pExpandButton and a folded one has m_pFoldButton; either is returned.
        for (QWidget* bar : group.findChildren<QWidget*>(QStringLiteral("CTitleBar"))) {
            if (bar->isVisible() && bar->findChild<QWidget*>(QStringLiteral("label"))) {
                auto* label = bar->findChild<QWidget*>(QStringLiteral("label"));
                if (label->toolTip() == QStringLiteral("group %1").arg(serial)) {
                    auto* button = bar->findChild<QPushButton*>(QStringLiteral("m_pExpandButton"));
                    return button ? button : bar->findChild<QPushButton*>(QStringLiteral("m_pFoldButton"));
                }
            }
        }
        return nullptr;
    }
    PictureDir dir;
    QStringList paths;
    CPictureGroup group;
};

TEST_F(PictureGroupTest, SerialsAndAbsentGroups)
{
    EXPECT_EQ(group.AddPicGroup(QStringLiteral("group 1"), Pics(0, 5)), 1u);
    EXPECT_EQ(group.AddPicGroup(QStringLiteral("group 2"), Pics(5, 5)), 2u);
    // Deleting the highest serial lets the next add return that number.
    EXPECT_TRUE(group.DelPicGroup(2));
    EXPECT_EQ(group.AddPicGroup(QStringLiteral("group 2"), Pics(5, 5)), 2u);  // the last number again
    EXPECT_FALSE(group.DelPicGroup(9));
    EXPECT_FALSE(group.ModifyPicGroup(9, QStringLiteral("x"), Pics(0, 1)));
    // Adding a list to an absent serial creates no grid and no group.
    group.AddPicList(9, Pics(0, 1));
    CPicLabelList* grid = nullptr;
    EXPECT_FALSE(group.GetPicListbyLsh(9, &grid));
    EXPECT_EQ(group.GetGroups(), (QList<unsigned int>{1, 2}));
    // With nothing selected both overloads return false, and a null pointer is accepted.
    EXPECT_FALSE(group.GetSelectedPics(static_cast<QList<CPicBaseLabel*>*>(nullptr)));
    EXPECT_FALSE(group.GetSelectedPics(static_cast<QMap<unsigned int, QList<unsigned int>>*>(nullptr)));
}

TEST_F(PictureGroupTest, PagesGroupsToTheHeight)
{
    for (unsigned int serial = 1; serial <= 3; ++serial) {
        group.AddPicGroup(QStringLiteral("group %1").arg(serial), Pics(int(serial - 1) * 5, 5));
    }
    const QList<tagGroupPicInfo> parts = group.GetParts();
    ASSERT_EQ(parts.size(), 3);
    const struct {
        int page;
        int y;
        int height;
    } expected[] = {{1, 40, kStep + 5}, {1, 182, kStep + 5}, {2, 40, kStep + 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].iPageNO, expected[i].page) << i;
        EXPECT_EQ(parts[i].iY, expected[i].y) << i;
        EXPECT_EQ(parts[i].iHeight, expected[i].height) << i;
        EXPECT_TRUE(parts[i].bShowTitle);
        EXPECT_EQ(parts[i].iX, 5);
    }
    EXPECT_EQ(group.GetPageCount(), 2u);
    EXPECT_EQ(group.GetShownTitleGroups(), (QList<unsigned int>{1, 2}));
    EXPECT_TRUE(group.ShowGroupPage(2));
    EXPECT_EQ(group.GetShownTitleGroups(), (QList<unsigned int>{3}));
    // Page 0 and pages past the count are refused and leave the current page at 2.
    EXPECT_FALSE(group.ShowGroupPage(0));
    EXPECT_FALSE(group.ShowGroupPage(3));
    EXPECT_EQ(group.GetPageNO(), 2u);
    EXPECT_EQ(group.GetShownTitleGroups(), (QList<unsigned int>{3}));
    ExpectInvariants(group, nullptr, true);
}

TEST_F(PictureGroupTest, LongGroupContinuesUntitled)
{
    group.AddPicGroup(QStringLiteral("group 1"), Pics(0, 30));  // six rows of five
    const QList<tagGroupPicInfo> parts = group.GetParts();
    ASSERT_EQ(parts.size(), 2);
    // Three rows of 107 fit under the title on page 1 and a fourth would end at 40 + 4*107 + 5 =
    // 473, so the first part holds 15 pictures and stretches to the page bottom.
    EXPECT_EQ(parts[0].listPaths, Pics(0, 15));
    EXPECT_EQ(parts[0].iHeight, 400 - kTitle - 5);  // down to the bottom of the page
    EXPECT_FALSE(parts[1].bShowTitle);
    EXPECT_EQ(parts[1].iPageNO, 2);
    // The untitled continuation starts at the indent, 8, and is 3*107 + 5 = 326 high.
    EXPECT_EQ(parts[1].iY, 8);
    EXPECT_EQ(parts[1].listPaths, Pics(15, 15));
    EXPECT_EQ(parts[1].iHeight, 3 * kStep + 5);

    // Positions count the pictures of the group's earlier parts.
    ASSERT_TRUE(group.ShowGroupPage(2));
    EXPECT_TRUE(group.GetShownTitleGroups().isEmpty());
    const QList<CPicBaseLabel*> labels = LabelsOf(group, 1);
    ASSERT_EQ(labels.size(), 15);
    labels[0]->SetSelected(true);
    labels[4]->SetSelected(true);
    QMap<unsigned int, QList<unsigned int>> positions;
    ASSERT_TRUE(group.GetSelectedPics(&positions));
    // Labels 0 and 4 of the second part are pictures 16 and 20: positions are 1-based and count
    // the 15 pictures of the earlier part.
    EXPECT_EQ(positions.value(1), (QList<unsigned int>{16, 20}));
    ExpectInvariants(group, nullptr, true);
}

TEST_F(PictureGroupTest, TooSmallForOneRowFailsAtOnce)
{
    group.AddPicGroup(QStringLiteral("group 1"), Pics(0, 12));
    const QList<tagGroupPicInfo> before = group.GetParts();
    const QList<unsigned int> titles = group.GetShownTitleGroups();
    // Content heights at least one item high but without room for a row under
    // a page's top margin, and a width below one item.
    const QSize sizes[] = {{kWidth, HeightFor(105, group)}, {kWidth, HeightFor(110, group)}, {100, 500}};
    // At each too-small size the parts and titles stay as they were and ShowCurGroup fails, but
    // adding and deleting still succeed, and the serial is 2 each time because the delete frees
    // it.
    for (const QSize& size : sizes) {
        group.resize(size);
        EXPECT_EQ(group.GetParts().size(), before.size()) << size.width() << "x" << size.height();
        EXPECT_EQ(group.GetShownTitleGroups(), titles);
        EXPECT_FALSE(group.ShowCurGroup(0));
        EXPECT_EQ(group.AddPicGroup(QStringLiteral("more"), Pics(20, 3)), 2u);
        EXPECT_TRUE(group.DelPicGroup(2));
    }
    // At a roomy size again, all 12 pictures fit in one part.
    group.resize(kWidth, HeightFor(400, group));
    EXPECT_EQ(group.GetParts().size(), 1);
}

TEST_F(PictureGroupTest, FoldExpandAndShowOneGroup)
{
    Expected expected;
    for (unsigned int serial = 1; serial <= 3; ++serial) {
        expected.pictures.insert(group.AddPicGroup(QStringLiteral("group %1").arg(serial), Pics(int(serial) * 4, 7)),
                                 Pics(int(serial) * 4, 7));
    }
    const QList<tagGroupPicInfo> unfolded = group.GetParts();
    // Folding leaves each group one titled part, and all three titles fit on page 1.
    group.FoldAllPicList();
    expected.folded = expected.pictures.keys();
    ExpectInvariants(group, &expected, true);
    EXPECT_EQ(group.GetShownTitleGroups(), (QList<unsigned int>{1, 2, 3}));
    group.ExpandAllPicList();
    expected.folded.clear();
    // Expanding restores as many parts as there were before folding.
    EXPECT_EQ(group.GetParts().size(), unfolded.size());
    ExpectInvariants(group, &expected, true);

    // Showing group 2 moves the other groups to page 0. Showing it again succeeds, an absent
    // serial is refused, and 0 brings back all groups.
    EXPECT_TRUE(group.ShowCurGroup(2));
    expected.shown = 2;
    ExpectInvariants(group, &expected, true);
    EXPECT_EQ(group.GetShownTitleGroups(), (QList<unsigned int>{2}));
    EXPECT_TRUE(group.ShowCurGroup(2));
    EXPECT_FALSE(group.ShowCurGroup(7));
    EXPECT_TRUE(group.ShowCurGroup(0));
    expected.shown = 0;
    ExpectInvariants(group, &expected, true);
}

// The expand click pages, the page bar rebuilds the page and the rebuild
// removes the very title bar whose button is still delivering its click.
TEST_F(PictureGroupTest, HostRebuildingFromAnExpandClickIsSafe)
{
    group.AddPicGroup(QStringLiteral("group 1"), Pics(0, 7));
    group.AddPicGroup(QStringLiteral("group 2"), Pics(7, 3));
    QPointer<QPushButton> button = ExpandButton(1);
    ASSERT_TRUE(button);
    // The click folds group 1 and rebuilds its bar, so the old button is hidden or already gone.
    // Once deferred deletes run, the QPointer is null.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(!button || !button->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(button);
    Expected expected;
    expected.pictures = {{1, Pics(0, 7)}, {2, Pics(7, 3)}};
    expected.folded = {1};
    ExpectInvariants(group, &expected, true);
    // The rebuilt bar has the fold button, with tooltip Expand; clicking it unfolds group 1.
    QPushButton* fold = ExpandButton(1);
    ASSERT_NE(fold, nullptr);
    EXPECT_EQ(fold->objectName(), QStringLiteral("m_pFoldButton"));
    EXPECT_EQ(fold->toolTip(), QStringLiteral("Expand"));
    QTest::mouseClick(fold, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    expected.folded.clear();
    ExpectInvariants(group, &expected, true);
}

TEST_F(PictureGroupTest, SelectionAcrossGroups)
{
    group.AddPicGroup(QStringLiteral("group 1"), Pics(0, 4));
    group.AddPicGroup(QStringLiteral("group 2"), Pics(4, 3));
    auto selected = [&] {
        QMap<unsigned int, QList<unsigned int>> positions;
        group.GetSelectedPics(&positions);
        return positions;
    };
    using Map = QMap<unsigned int, QList<unsigned int>>;
    QSignalSpy clicked(&group, &CPictureGroup::SignalPicClicked);
    QTest::mouseClick(LabelsOf(group, 1).at(1), Qt::LeftButton);
    // Positions are 1-based per group and every group appears in the map, empty if nothing there
    // is selected. A plain click replaces the selection across all groups, while Ctrl adds to it.
    EXPECT_EQ(selected(), (Map{{1, {2}}, {2, {}}}));
    QTest::mouseClick(LabelsOf(group, 2).at(0), Qt::LeftButton);
    EXPECT_EQ(selected(), (Map{{1, {}}, {2, {1}}}));
    QTest::mouseClick(LabelsOf(group, 1).at(3), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selected(), (Map{{1, {4}}, {2, {1}}}));
    EXPECT_EQ(clicked.count(), 3);
    QList<CPicBaseLabel*> labels;
    ASSERT_TRUE(group.GetSelectedPics(&labels));
    // The label overload lists selected labels in group order.
    EXPECT_EQ(labels, (QList<CPicBaseLabel*>{LabelsOf(group, 1).at(3), LabelsOf(group, 2).at(0)}));

    // Moving on: within a grid, across to the next grid, and not past the end.
    const struct {
        unsigned int group;
        int label;
        Map after;
    } moves[] = {
        {1, 0, Map{{1, {2}}, {2, {}}}},
        {1, 3, Map{{1, {}}, {2, {1}}}},
        {2, 2, Map{{1, {}}, {2, {3}}}},
    };
    // OnMoveToNext moves a single selection forward: label 0 goes to position 2, group 1's last
    // label goes to group 2's first, and the last label of the last group stays put.
    for (const auto& move : moves) {
        // Clears every label first so each case starts from exactly one selected label.
        for (unsigned int serial : {1u, 2u}) {
            for (CPicBaseLabel* label : LabelsOf(group, serial)) {
                label->SetSelected(false);
            }
        }
        LabelsOf(group, move.group).at(move.label)->SetSelected(true);
        group.OnMoveToNext();
        EXPECT_EQ(selected(), move.after) << move.group << "/" << move.label;
    }

    // A title bar double click selects its group's pictures and is reported.
    QSignalSpy titleDb(&group, &CPictureGroup::SignalTitleBarDbClicked);
    // ExpandButton's parent is the title bar itself.
    QWidget* bar = ExpandButton(2)->parentWidget();
    QTest::mouseDClick(bar, Qt::LeftButton);
    EXPECT_EQ(selected().value(2), (QList<unsigned int>{1, 2, 3}));
    ASSERT_EQ(titleDb.count(), 1);
    EXPECT_EQ(titleDb.at(0).at(0).toUInt(), 2u);

    // Double clicks on pictures arrive after the event.
    QSignalSpy picDb(&group, &CPictureGroup::SignalPicDbClicked);
    QTest::mouseDClick(LabelsOf(group, 2).at(1), Qt::LeftButton);
    EXPECT_EQ(picDb.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(picDb.count(), 1);
    // The signal carries the group serial, 2, not the picture's position.
    EXPECT_EQ(picDb.at(0).at(0).toUInt(), 2u);
}

TEST_F(PictureGroupTest, TitleButtons)
{
    QList<tagTitleBtnInfo> buttons;
    tagTitleBtnInfo play;
    play.iRole = 7;
    play.strText = QStringLiteral("Play");
    play.strTips = QStringLiteral("Play the group");
    buttons << play;
    group.AddButtoninTitle(&buttons);
    group.AddPicGroup(QStringLiteral("group 1"), Pics(0, 2));
    group.UpdateTitleBtn(7, false, 2);  // absent group: nothing
    group.AddPicGroup(QStringLiteral("group 2"), Pics(2, 2));
    // Disables role 7 on group 2 only, now that group 2 exists.
    group.UpdateTitleBtn(7, false, 2);
    // Rebuilding page 1 recreates the title bars with the current button states.
    group.ShowGroupPage(1);
    auto playButtons = [&] {
        QList<QPushButton*> found;
        for (unsigned int serial : {1u, 2u}) {
            for (QPushButton* button : ExpandButton(serial)->parentWidget()->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Play")) {
                    found << button;
                }
            }
        }
        return found;
    };
    QList<QPushButton*> found = playButtons();
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0]->isEnabled());
    // Group 1's button stays enabled with the given tooltip; clicking it reports role 7 and serial
    // 1.
    EXPECT_FALSE(found[1]->isEnabled());
    EXPECT_EQ(found[0]->toolTip(), QStringLiteral("Play the group"));
    QSignalSpy roles(&group, &CPictureGroup::SignalTitleBtnClicked);
    QTest::mouseClick(found[0], Qt::LeftButton);
    ASSERT_EQ(roles.count(), 1);
    EXPECT_EQ(roles.at(0).at(0).toInt(), 7);
    EXPECT_EQ(roles.at(0).at(1).toUInt(), 1u);

    // The later call with serial 0 overrides this enable, so after the rebuild both buttons are
    // disabled.
    group.UpdateTitleBtn(7, true, 2);
    group.UpdateTitleBtn(7, false, 0);  // every bar's button, from the next build
    group.ShowGroupPage(1);
    found = playButtons();
    ASSERT_EQ(found.size(), 2);
    EXPECT_FALSE(found[0]->isEnabled());
    EXPECT_FALSE(found[1]->isEnabled());
}

TEST_F(PictureGroupTest, FuzzedSequencesKeepInvariants)
{
    // The seed comes from the suite helper and is attached to every failure, so a failing sequence
    // can be replayed.
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    QRandomGenerator rng(seed);
    Expected expected;
    bool placeable = true;
    // Slices of 0 to 20 paths starting within the first 20, so empty groups also occur.
    auto randomPics = [&] { return Pics(rng.bounded(20), rng.bounded(21)); };
    // Picks an existing serial, or 1 to 3 when there are none, so calls on absent groups are also
    // made.
    auto anyGroup = [&]() -> unsigned int {
        const QList<unsigned int> groups = expected.pictures.keys();
        return groups.isEmpty() ? 1 + rng.bounded(3) : groups.at(rng.bounded(groups.size()));
    };
    for (int step = 0; step < 150; ++step) {
        const int op = rng.bounded(10);
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
        switch (op) {
        case 0: {
            const QStringList pics = randomPics();
            const unsigned int serial = group.AddPicGroup(QStringLiteral("group"), pics);
            expected.pictures.insert(serial, pics);
            break;
        }
        case 1: {
            const unsigned int serial = anyGroup();
            const QStringList pics = randomPics();
            // The model takes the new list as the group's whole content; an absent serial changes
            // nothing.
            group.AddPicList(serial, pics);
            if (expected.pictures.contains(serial)) {
                expected.pictures.insert(serial, pics);
            }
            break;
        }
        case 2: {
            const unsigned int serial = anyGroup();
            const QStringList pics = randomPics();
            EXPECT_EQ(group.ModifyPicGroup(serial, QStringLiteral("renamed"), pics),
                      expected.pictures.contains(serial));
            if (expected.pictures.contains(serial)) {
                expected.pictures.insert(serial, pics);
            }
            break;
        }
        case 3: {
            const unsigned int serial = anyGroup();
            // A deleted serial also leaves the folded list, and if it was the shown group, the
            // view returns to all groups.
            EXPECT_EQ(group.DelPicGroup(serial), expected.pictures.remove(serial) > 0);
            expected.folded.removeAll(serial);
            if (expected.shown == serial) {
                expected.shown = 0;
            }
            break;
        }
        case 4: {
            const unsigned int serial = anyGroup();
            // Acts only when the group's bar is visible on the current page, and then toggles the
            // group's folded state in the model.
            if (QPushButton* button = ExpandButton(serial)) {
                QTest::mouseClick(button, Qt::LeftButton);
                if (expected.folded.contains(serial)) {
                    expected.folded.removeAll(serial);
                } else {
                    expected.folded << serial;
                }
            }
            break;
        }
        case 5:
            if (rng.bounded(2)) {
                group.FoldAllPicList();
                expected.folded = expected.pictures.keys();
            } else {
                group.ExpandAllPicList();
                expected.folded.clear();
            }
            break;
        case 6: {
            // Half the time serial 0, showing all groups. The result is checked only for absent
            // serials, since a too-small window can make even valid calls fail.
            const unsigned int serial = rng.bounded(2) ? 0 : anyGroup();
            const bool exists = serial == 0 || expected.pictures.contains(serial);
            const bool result = group.ShowCurGroup(serial);
            if (exists) {
                expected.shown = serial;
            } else {
                EXPECT_FALSE(result);
            }
            break;
        }
        case 7: {
            // Pages 0 to count + 1, so both out-of-range ends get tried.
            const unsigned int page = rng.bounded(group.GetPageCount() + 2);
            EXPECT_EQ(group.ShowGroupPage(page), page >= 1 && page <= group.GetPageCount());
            break;
        }
        case 8: {
            // Mostly roomy sizes, sometimes too small for one item.
            const bool tiny = rng.bounded(4) == 0;
            // A tiny size is either 100 to 119 wide, under one item, or a normal width with
            // content 102 to 113 high, too short for a row. Roomy sizes are 400 to 799 wide with
            // content 260 to 759.
            const int width = tiny && rng.bounded(2) ? 100 + rng.bounded(20) : 400 + rng.bounded(400);
            const int content = tiny && width > 300 ? 102 + rng.bounded(12) : 260 + rng.bounded(500);
            group.resize(width, HeightFor(content, group));
            // Only a resize changes this, so the full-placement checks stay off until the next
            // roomy size.
            placeable = !tiny;
            break;
        }
        default: {
            // Clicks a random label in the first group that has a grid, with Ctrl half the time.
            const QList<unsigned int> groups = expected.pictures.keys();
            for (unsigned int serial : groups) {
                const QList<CPicBaseLabel*> labels = LabelsOf(group, serial);
                if (!labels.isEmpty()) {
                    QTest::mouseClick(labels.at(rng.bounded(labels.size())), Qt::LeftButton,
                                      rng.bounded(2) ? Qt::ControlModifier : Qt::NoModifier);
                    break;
                }
            }
            break;
        }
        }
        // Title bars removed by rebuilds are deleted now, before the checks and the next step's
        // button search.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ExpectInvariants(group, &expected, placeable);
        // Stops at the first fatal assertion, since later steps would run on a broken state.
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
