/*
 * Tests CFilterTreeView's paging, filtering and sorting against tables built by helpers. The view
 * writes a page key such as Page001 into each source row's WhatsThisRole and shows one page at a
 * time through OnCurrentPageChanged. It reports the page count, the row count and a flag through
 * SignalModelChanged. Rows per page come either from SetItemsPerPage or from the view height,
 * which MeasuredView pins down with fixed header, scroll-bar and row sizes. The last test checks
 * that no model data or setData call made while driving the view comes from another thread.
 */
#include "ModelCheck.h"
#include "PagedModelSupport.h"
#include "pellix/itemviews/CFilterTreeView.h"
#include "pellix/itemviews/CHeaderView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeView>
#include <QSortFilterProxyModel>
#include <QThread>

#include <atomic>

using namespace Pellix;
using PellixItemViewsTest::ColumnTexts;
using PellixItemViewsTest::MakeNumberedTable;
using PellixItemViewsTest::MakeTable;
using PellixItemViewsTest::ModelCheck;

namespace {

#define EXPECT_NO_TESTER_FAILURES()                                                                                    \
    EXPECT_TRUE(ModelCheck::Failures().isEmpty()) << ModelCheck::Failures().join('\n').toStdString()

// Header whose size hint has a fixed height, so the header term in the rows-per-page calculation
// is known.
class FixedHeader : public CHeaderView {
public:
    FixedHeader(int height, QWidget* parent) : CHeaderView(Qt::Horizontal, parent), m_iHeight(height) {}
    QSize sizeHint() const override { return {100, m_iHeight}; }

private:
    int m_iHeight;
};

// Horizontal scroll bar with a fixed size hint height, for the same calculation.
class FixedScrollBar : public QScrollBar {
public:
    explicit FixedScrollBar(int height) : QScrollBar(Qt::Horizontal), m_iHeight(height) {}
    QSize sizeHint() const override { return {100, m_iHeight}; }

private:
    int m_iHeight;
};

// A view whose header, scroll bar and row heights are known, measured again as
// the constructor measures them.
class MeasuredView : public CFilterTreeView {
public:
    MeasuredView(int header, int scrollBar, int row) : m_iRow(row)
    {
        setHeader(new FixedHeader(header, this));
        setHorizontalScrollBar(new FixedScrollBar(scrollBar));
        testTreeItemHeight();
    }
    // Every row reports the same height, which is the row term of the page calculation.
    int sizeHintForRow(int) const override { return m_iRow; }

private:
    int m_iRow;
};

// Records whether any data or setData call came from another thread than the GUI's.
class ThreadRecordingModel : public CTreeViewModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        Record();
        return CTreeViewModel::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        Record();
        return CTreeViewModel::setData(index, value, role);
    }
    // Atomic because the counters are incremented from whichever thread calls data or setData.
    mutable std::atomic<int> calls{0};
    mutable std::atomic<int> foreignCalls{0};

private:
    void Record() const
    {
        ++calls;
        // qApp->thread() is the thread the application object lives in, the GUI thread.
        if (QThread::currentThread() != qApp->thread()) {
            ++foreignCalls;
        }
    }
};

// Reads the page key the view stores in each row's WhatsThisRole.
QStringList PageKeys(const QAbstractItemModel& model) { return ColumnTexts(model, 0, Qt::WhatsThisRole); }

QStringList Repeat(const QString& text, int times)
{
    QStringList out;
    for (int i = 0; i < times; ++i) {
        out << text;
    }
    return out;
}

}  // namespace

TEST(FilterTreeView, PagesByFixedRowCount)
{
    auto source = MakeNumberedTable(25);
    CFilterTreeView view;
    view.SetItemsPerPage(false, 10);
    view.SetSourceModel(source.get());
    ModelCheck check(view.model());
    QSignalSpy changed(&view, &CFilterTreeView::SignalModelChanged);
    view.EndSearch();
    // 25 rows at 10 a page give Page001 for rows 0 to 9, Page002 for rows 10 to 19 and Page003 for
    // the last five.
    EXPECT_EQ(PageKeys(*source), Repeat("Page001", 10) + Repeat("Page002", 10) + Repeat("Page003", 5));
    ASSERT_EQ(changed.size(), 1);
    // The arguments are page count 3, total rows 25 and true.
    EXPECT_EQ(changed.at(0), (QList<QVariant>{3, 25, true}));

    // Pages are numbered from 1: page 2 starts at Row 10, and page 3 holds the remaining five
    // rows.
    QMetaObject::invokeMethod(&view, "OnCurrentPageChanged", Q_ARG(int, 2));
    EXPECT_EQ(ColumnTexts(*view.model()).first(), QStringLiteral("Row 10"));
    EXPECT_EQ(view.model()->rowCount(), 10);
    QMetaObject::invokeMethod(&view, "OnCurrentPageChanged", Q_ARG(int, 3));
    EXPECT_EQ(view.model()->rowCount(), 5);
    // The unpaged model still holds all 25 rows.
    EXPECT_EQ(view.GetModelNoPageInfo()->rowCount(), 25);
    EXPECT_NO_TESTER_FAILURES();
}

// A second view on the same source follows the page keys the first writes.
TEST(FilterTreeView, SecondViewOnTheSameModelSeesThePageKeys)
{
    auto source = MakeNumberedTable(25);
    QSortFilterProxyModel secondProxy;
    secondProxy.setSourceModel(source.get());
    // The second proxy filters on the page key alone, so it shows whatever rows the first view
    // puts on page 3.
    secondProxy.setFilterRole(Qt::WhatsThisRole);
    secondProxy.setFilterFixedString(QStringLiteral("Page003"));
    QTreeView second;
    second.setModel(&secondProxy);
    QSignalSpy changed(source.get(), &QAbstractItemModel::dataChanged);

    CFilterTreeView view;
    view.SetItemsPerPage(false, 10);
    view.SetSourceModel(source.get());
    view.EndSearch();
    EXPECT_EQ(second.model()->rowCount(), 5);
    EXPECT_EQ(ColumnTexts(*second.model()).first(), QStringLiteral("Row 20"));
    EXPECT_LE(changed.size(), 2) << "keys are announced once per paging, not per row";

    // At 12 a page, 25 rows split into 12, 12 and 1, so page 3 shrinks to one row.
    view.SetItemsPerPage(false, 12);
    view.EndSearch();
    EXPECT_EQ(second.model()->rowCount(), 1);
}

TEST(FilterTreeView, RowsPerPageFromTheViewHeight)
{
    struct Case {
        const char* name;
        int height, header, scrollBar, row;
        int rows;
        int pages;
    };
    // Rows per page are (height - header - scroll bar) / row height - 1. The first case gives (330
    // - 30 - 20) / 28 - 1 = 9, so 30 rows make four pages. In the second, (60 - 50) / 28 - 1 falls
    // below one, so each row gets its own page. With a zero row height, three rows fit one page.
    const Case cases[] = {
        {"(330 - 30 - 20) / 28 - 1", 330, 30, 20, 28, 30, 4},
        {"too low for two rows: one row a page", 60, 30, 20, 28, 3, 3},
        {"no row height yet: one line of the font", 330, 30, 20, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = MakeNumberedTable(c.rows);
        MeasuredView view(c.header, c.scrollBar, c.row);
        view.resize(400, c.height);
        view.SetSourceModel(source.get());
        QSignalSpy changed(&view, &CFilterTreeView::SignalModelChanged);
        view.EndSearch();
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed.at(0).at(0).toInt(), c.pages);
        if (c.pages == 4) {
            // At nine rows a page, row 8 is the last of page 1 and row 9 the first of page 2.
            EXPECT_EQ(PageKeys(*source).mid(8, 2), (QStringList{"Page001", "Page002"}));
        }
    }
}

TEST(FilterTreeView, TextFilterMatchesWordsInOrder)
{
    auto source = MakeTable(
        {{"North main gate", "Yard"}, {"South gate", "Yard"}, {"Lobby", "north gate 2"}, {"Gate north", "Roof"}}, 2);
    CFilterTreeView view;
    view.SetItemsPerPage(false, 10);
    view.SetSourceModel(source.get());
    ModelCheck check(view.model());
    QSignalSpy changed(&view, &CFilterTreeView::SignalModelChanged);
    QSignalSpy widths(&view, &CFilterTreeView::SignalReSetColumnWidth);
    // The words are joined with * so they must appear in that order. Case is ignored and the
    // second column can match too: Lobby matches through it, while "Gate north" does not.
    view.StartFilterByCustomStr(QStringLiteral("north gate"));
    EXPECT_EQ(view.GetCustomFilterText(), QStringLiteral("north*gate"));
    // Filtering installs the view's own QSortFilterProxyModel child as its model.
    EXPECT_EQ(view.model(), view.findChildren<QSortFilterProxyModel*>().value(0));
    EXPECT_EQ(ColumnTexts(*view.model()), (QStringList{"North main gate", "Lobby"}));
    EXPECT_EQ(view.GetModelNoPageInfo()->rowCount(), 2);
    ASSERT_FALSE(changed.isEmpty());
    // One page holding the two matching rows.
    EXPECT_EQ(changed.last(), (QList<QVariant>{1, 2, true}));
    EXPECT_FALSE(widths.isEmpty());

    // ResetFilterModel drops the filter and reports all four rows again.
    view.ResetFilterModel();
    EXPECT_EQ(view.model()->rowCount(), 4);
    EXPECT_EQ(view.GetModelNoPageInfo()->rowCount(), 4);
    EXPECT_EQ(changed.last(), (QList<QVariant>{1, 4, true}));
    EXPECT_NO_TESTER_FAILURES();
}

TEST(FilterTreeView, GroupFilter)
{
    auto source = MakeTable({{"North gate", "Yard"}, {"South gate", ""}, {"Lobby", "Hall"}}, 2);
    CFilterTreeView view;
    view.SetItemsPerPage(false, 1);
    view.SetSourceModel(source.get());
    QSignalSpy changed(&view, &CFilterTreeView::SignalModelChanged);
    // One list per column. Column 0 accepts either text of the |-joined alternative. Column 1
    // accepts "yard" regardless of case, or an empty cell through "(Blank)". Lobby fails both.
    view.StartFilterByTextgroup({{"North gate|South gate"}, {"yard", "(Blank)"}}, {false, false});
    EXPECT_EQ(ColumnTexts(*view.model()), (QStringList{"North gate", "South gate"}));
    EXPECT_EQ(changed.last(), (QList<QVariant>{2, 2, true}));
    // At one row a page, the two matches get Page001 and Page002.
    EXPECT_EQ(PageKeys(*source).mid(0, 2), (QStringList{"Page001", "Page002"}));
    QMetaObject::invokeMethod(&view, "OnCurrentPageChanged", Q_ARG(int, 2));
    EXPECT_EQ(ColumnTexts(*view.model()), QStringList{"South gate"});
}

TEST(FilterTreeView, SortingRepagesAndShowsPageOne)
{
    auto source = MakeTable({{"c"}, {"a"}, {"b"}, {"e"}, {"d"}}, 1);
    CFilterTreeView view;
    view.SetItemsPerPage(false, 2);
    view.SetSourceModel(source.get());
    view.EndSearch();
    QSignalSpy changed(&view, &CFilterTreeView::SignalModelChanged);
    // Sorting descending repages: e and d form page 1, c and b page 2, a page 3. The keys stay on
    // the source rows in their original order c, a, b, e, d.
    view.SetDescendingOrder(0);
    EXPECT_EQ(ColumnTexts(*view.model()), (QStringList{"e", "d"}));
    EXPECT_EQ(PageKeys(*source), (QStringList{"Page002", "Page003", "Page002", "Page001", "Page001"}));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0), (QList<QVariant>{3, 5, true}));

    // A later re-paging keeps the sorted order of the pages.
    view.EndSearch();
    QMetaObject::invokeMethod(&view, "OnCurrentPageChanged", Q_ARG(int, 1));
    EXPECT_EQ(ColumnTexts(*view.model()), (QStringList{"e", "d"}));
}

TEST(FilterTreeView, EmptyModelKeepsTheCurrentPage)
{
    auto source = MakeNumberedTable(0);
    CFilterTreeView view;
    view.SetSourceModel(source.get());
    // Page 4 is requested on an empty model; after switching to a three-row source and repaging,
    // page 1 shows all three rows.
    QMetaObject::invokeMethod(&view, "OnCurrentPageChanged", Q_ARG(int, 4));
    view.EndSearch();
    EXPECT_EQ(view.model()->rowCount(), 0);
    auto rows = MakeNumberedTable(3);
    view.SetSourceModel(rows.get());
    view.SetItemsPerPage(false, 10);
    view.EndSearch();
    QMetaObject::invokeMethod(&view, "OnCurrentPageChanged", Q_ARG(int, 1));
    EXPECT_EQ(view.model()->rowCount(), 3);
}

TEST(FilterTreeView, ResizeRepagesOnlyOnAChangedGeometry)
{
    auto source = MakeNumberedTable(40);
    MeasuredView view(30, 20, 28);
    view.resize(400, 330);
    view.SetSourceModel(source.get());
    view.show();
    QCoreApplication::processEvents();
    QSignalSpy resized(&view, &CFilterTreeView::SignalResizeChanged);
    QSignalSpy changed(&view, &CFilterTreeView::SignalModelChanged);
    // Resizing to the current size emits no resize signal and triggers no repaging.
    view.resize(400, 330);
    QCoreApplication::processEvents();
    EXPECT_TRUE(resized.isEmpty());
    view.resize(400, 190);  // (190 - 50) / 28 - 1 = 4
    QCoreApplication::processEvents();
    ASSERT_EQ(resized.size(), 1);
    ASSERT_EQ(changed.size(), 1);
    // Four rows a page over 40 rows gives ten pages.
    EXPECT_EQ(changed.at(0), (QList<QVariant>{10, 40, true}));
}

TEST(FilterTreeView, NothingRunsOffTheGuiThread)
{
    ThreadRecordingModel source;
    source.setHeaderData(0, Qt::Horizontal, QStringLiteral("Name"));
    source.setHeaderData(1, Qt::Horizontal, QStringLiteral("Place"));
    QList<CTreeViewItem*> items;
    // The 200 items alternate between the two places, so the text filter keeps half of them.
    for (int i = 0; i < 200; ++i) {
        auto* item = new CTreeViewItem;
        item->SetText(0, QStringLiteral("Camera %1").arg(i));
        item->SetText(1, i % 2 ? QStringLiteral("north gate") : QStringLiteral("lobby"));
        items << item;
    }
    CFilterTreeView view;
    view.SetItemsPerPage(false, 15);
    view.SetSourceModel(&source);
    view.AddTopLevelItems(items);
    EXPECT_EQ(view.TopLevelItemCount(), 200);
    // The calls below drive paging, text and group filtering, sorting, a per-page change, the OK
    // button slot and a reset; processEvents then runs any queued work before the counters are
    // read.
    view.EndSearch();
    view.StartFilterByCustomStr(QStringLiteral("north gate"));
    view.StartFilterByTextgroup({{QStringLiteral("Camera 1|Camera 3")}}, {false});
    view.SetAscendingOrder(1);
    // The view's own signal is emitted directly to run whatever reacts to a per-page change.
    emit view.SignalItemPerPageChanged();
    QMetaObject::invokeMethod(&view, "OnSignalOkBtnClick");
    view.ResetFilterModel();
    QCoreApplication::processEvents();
    // The model must really have been queried, so zero foreign calls is not vacuous.
    EXPECT_GT(source.calls.load(), 0);
    EXPECT_EQ(source.foreignCalls.load(), 0);
}
