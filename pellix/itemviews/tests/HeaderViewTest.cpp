/*
 * Tests CHeaderView's check box on section 0 and its sizing rules, using a QTreeView over a
 * two-column QStandardItemModel whose first section is marked checkable through HeaderCheckRole.
 * The header derives a tri-state from the rows' check states and writes it to the model's header
 * CheckStateRole without emitting headerDataChanged. A click on its check box sets every row to
 * the new state. The sizing tests read widths from header roles and from ProbeHeader, which can
 * replace the measured contents width with a fixed one.
 */
#include "pellix/itemviews/CHeaderView.h"
#include "pellix/itemviews/CItemDataRole.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

using namespace Pellix;

namespace {

// Exposes the protected size hint and lets a test fix the base measurement.
class ProbeHeader : public CHeaderView {
public:
    using CHeaderView::CHeaderView;
    // Calls the overridden measurement, so the result honours fixedContentsWidth as well.
    QSize SizeFor(int section) const { return sectionSizeFromContents(section); }
    int fixedContentsWidth = -2;  // -2: measure as the header does

protected:
    QSize sectionSizeFromContents(int section) const override
    {
        if (fixedContentsWidth != -2) {
            return QSize(fixedContentsWidth, 30);
        }
        return CHeaderView::sectionSizeFromContents(section);
    }
};

struct HeaderFixture : ::testing::Test {
    HeaderFixture()
    {
        // Registered so QSignalSpy can store check-state and orientation arguments.
        qRegisterMetaType<Qt::CheckState>();
        qRegisterMetaType<Qt::Orientation>();
        model.setColumnCount(2);
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Name"));
        model.setHeaderData(0, Qt::Horizontal, int(Qt::Unchecked), Qt::CheckStateRole);
        model.setHeaderData(0, Qt::Horizontal, true, HeaderCheckRole);
        header = new ProbeHeader(Qt::Horizontal, &view);
        view.setHeader(header);
        header->setSectionsClickable(true);  // the tree view resets it with its sorting flag
        view.setModel(&model);
        view.resize(400, 300);
    }
    // Replaces all rows with one checkable row per state, using the Qt::CheckState values 0, 1 and
    // 2.
    void SetRows(const std::vector<int>& states)
    {
        model.removeRows(0, model.rowCount());
        for (int s : states) {
            auto* item = new QStandardItem(QStringLiteral("row"));
            item->setCheckable(true);
            item->setData(s, Qt::CheckStateRole);
            model.appendRow(item);
        }
    }
    int HeaderState() const { return model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(); }
    // Reproduces where the style draws an item's check indicator within section 0's rect, so a
    // click at this point lands on the header's check box.
    QPoint CheckBoxCentre()
    {
        QStyleOptionViewItem option;
        option.initFrom(header);
        option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("Name");
        option.rect =
            QRect(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->viewport()->height());
        return header->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, header).center();
    }

    QStandardItemModel model;
    QTreeView view;
    ProbeHeader* header = nullptr;
};

}  // namespace

TEST_F(HeaderFixture, DerivesTriStateFromRows)
{
    struct Case {
        std::vector<int> rows;
        QVariant checkedCount;
        int expected;
    };
    // All rows checked give Checked and none give Unchecked; a mix, or only partial rows, gives
    // PartiallyChecked; no rows give Unchecked. With kHeaderCheckedCountRole set, the checked rows
    // are compared with that count: two checked against 2 give Checked, against 3
    // PartiallyChecked.
    const std::vector<Case> cases = {
        {{2, 2, 2}, {}, Qt::Checked},         {{0, 0}, {}, Qt::Unchecked}, {{2, 0, 1}, {}, Qt::PartiallyChecked},
        {{1, 1}, {}, Qt::PartiallyChecked},  // all partial: partial, not unchecked
        {{0, 1}, {}, Qt::PartiallyChecked},   {{}, {}, Qt::Unchecked},     {{2, 2, 0}, 2, Qt::Checked},
        {{2, 2, 0}, 3, Qt::PartiallyChecked},
    };
    for (const Case& c : cases) {
        model.setHeaderData(0, Qt::Horizontal, c.checkedCount, kHeaderCheckedCountRole);
        // Passing through one unchecked row first starts every case from the same header state.
        SetRows({0});
        SetRows(c.rows);
        EXPECT_EQ(HeaderState(), c.expected) << "rows " << c.rows.size();
    }
}

TEST_F(HeaderFixture, RowChangesFollowAndAnnounceOnce)
{
    SetRows({2, 2});
    QSignalSpy changed(header, &CHeaderView::SignalCheckStateChanged);
    QSignalSpy headerData(&model, &QAbstractItemModel::headerDataChanged);
    model.item(0)->setData(int(Qt::Checked), Qt::CheckStateRole);  // already what the header derives
    EXPECT_EQ(changed.count(), 0);
    // One row unchecked leaves a mixed set, announced once as PartiallyChecked.
    model.item(1)->setData(int(Qt::Unchecked), Qt::CheckStateRole);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Qt::CheckState>(), Qt::PartiallyChecked);
    EXPECT_EQ(headerData.count(), 0);  // the header's own write is silent
    // A text edit does not touch check states and emits nothing.
    model.item(1)->setText(QStringLiteral("renamed"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(HeaderFixture, ClickingPartialHeaderChecksEveryRow)
{
    SetRows({2, 0, 1});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(header, &CHeaderView::SignalHeadClicked);
    QSignalSpy changed(header, &CHeaderView::SignalCheckStateChanged);
    QSignalSpy sectionClicked(header, &QHeaderView::sectionClicked);
    // A click on a partial header's box checks every row and is reported as a header click, not a
    // section click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, CheckBoxCentre());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sectionClicked.count(), 0);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(model.item(r)->checkState(), Qt::Checked);
    }
    // A second click, from Checked, unchecks every row.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, CheckBoxCentre());
    EXPECT_EQ(HeaderState(), Qt::Unchecked);
    EXPECT_EQ(model.item(2)->checkState(), Qt::Unchecked);

    // Without the clickable flag the release is an ordinary section click.
    model.setHeaderData(0, Qt::Horizontal, QVariant(), HeaderCheckRole);
    // SignalHeadClicked still fires, now together with sectionClicked.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, CheckBoxCentre());
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(sectionClicked.count(), 1);
}

TEST_F(HeaderFixture, ModelGivenWidths)
{
    QStandardItemModel sized;
    sized.setColumnCount(3);
    // Widths may be given as int or double; both become section sizes.
    sized.setHeaderData(0, Qt::Horizontal, 120, HeaderWidthRole);
    sized.setHeaderData(1, Qt::Horizontal, 80.0, HeaderWidthRole);
    view.setModel(&sized);
    EXPECT_EQ(header->sectionSize(0), 120);
    EXPECT_EQ(header->sectionSize(1), 80);
    // The fixture's model goes back before the local one is destroyed, so the view is not left on
    // a model that is about to go away.
    view.setModel(&model);
}

TEST_F(HeaderFixture, DoubleClickResize)
{
    header->setStretchLastSection(false);
    // Every measured contents width is 60 from here on, so only the content argument and the roles
    // vary between cases.
    header->fixedContentsWidth = 60;
    struct Case {
        int content;
        QVariant fixed;
        QVariant fixedWidth;
        int expected;
    };
    // Without the fixed role, a small content gives 90 and a wider one its own width. With
    // HeaderResizeFixedRole true, the content is ignored and HeaderResizeWidthRole is used, though
    // 40 still gives 90. With the role false, the content wins.
    const std::vector<Case> cases = {
        {50, {}, {}, 90}, {200, {}, {}, 200}, {300, true, 40, 90}, {300, true, 150, 150}, {300, false, 150, 300},
    };
    for (const Case& c : cases) {
        model.setHeaderData(0, Qt::Horizontal, c.fixed, HeaderResizeFixedRole);
        model.setHeaderData(0, Qt::Horizontal, c.fixedWidth, HeaderResizeWidthRole);
        header->OnDoubleClickToResize(0, c.content);
        EXPECT_EQ(header->sectionSize(0), c.expected) << c.content;
    }
}

TEST_F(HeaderFixture, SizeFromContentsWhenModelLeavesWidthOpen)
{
    // A size hint with width -1 leaves the width to the header, which measures the title in bold
    // and adds 4, the style's header margin and 18; the height comes from the hint.
    model.setHeaderData(0, Qt::Horizontal, QSize(-1, 30), Qt::SizeHintRole);
    QFont bold = header->font();
    bold.setBold(true);
    QStyleOptionHeader opt;
    opt.initFrom(header);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header);
    const QSize size = header->SizeFor(0);
    EXPECT_EQ(size.width(), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Name")) + 4 + margin + 18);
    EXPECT_EQ(size.height(), 30);
}
