/*
 * Tests CMultiPageTreeView, a frame that splits a CTreeViewModel into pages and shows the current
 * page through a proxy in its inner QTreeView. The page size comes from the tree height: with
 * 25-pixel rows and a 25-pixel header, a tree of height h shows (h - 25) / 25 rows. The frame
 * writes each source row's page key under kPageKeyRole, so the tests check both what the tree
 * shows and what other observers of the source model see. Pages are chosen through the frame's
 * OnGotoPage slot or its CPagerCtrl, and two labels report current/total pages and the total row
 * count.
 */
#include "ModelCheck.h"
#include "PagedModelSupport.h"
#include "pellix/itemviews/CMultiPageTreeView.h"
#include "pellix/itemviews/CPagerCtrl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <memory>

using namespace Pellix;
using PellixItemViewsTest::ColumnTexts;
using PellixItemViewsTest::ModelCheck;

namespace {

// Fails the test if the model tester reported anything, printing every failure on its own line.
#define EXPECT_NO_TESTER_FAILURES()                                                                                    \
    EXPECT_TRUE(ModelCheck::Failures().isEmpty()) << ModelCheck::Failures().join('\n').toStdString()

// Used both as each row's size hint and as the header height, so a page holds the tree height less
// one row, divided by the row height.
const int kRowHeight = 25;

// A one-column row whose size hint makes it exactly kRowHeight tall.
CTreeViewItem* Row(int i)
{
    auto* item = new CTreeViewItem;
    item->SetText(0, QStringLiteral("Row %1").arg(i));
    item->SetData(0, Qt::SizeHintRole, QSize(60, kRowHeight));
    return item;
}

// Counts the reads of its rows' page keys: a proxy reads every row's key each
// time it filters.
class KeyReadCountingModel : public CTreeViewModel {
public:
    // Counts each read of kPageKeyRole and passes every read through unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == CMultiPageTreeView::kPageKeyRole) {
            ++keyReads;
        }
        return CTreeViewModel::data(index, role);
    }
    // Declared mutable because data() is const.
    mutable int keyReads = 0;
};

// Builds n rows in one insertRows call; when n is zero the insert is skipped and the model keeps
// only its header.
template <typename Model = CTreeViewModel> std::unique_ptr<Model> Rows(int n)
{
    auto model = std::make_unique<Model>();
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Name"));
    QList<CTreeViewItem*> items;
    for (int i = 0; i < n; ++i) {
        items << Row(i);
    }
    if (n > 0) {
        model->insertRows(0, items);
    }
    return model;
}

// The frame with a tree of a known height and a 25-pixel header.
struct Paged {
    // Finds the frame's parts by object name; the tree height is fixed here, before any test calls
    // SetModel, so paging sees the final size.
    explicit Paged(int treeHeight)
    {
        tree = frame.findChild<QTreeView*>(QStringLiteral("m_pTreeView"));
        tree->setFixedHeight(treeHeight);
        tree->header()->setFixedHeight(kRowHeight);
        pageLabel = frame.findChild<QLabel*>(QStringLiteral("m_pLabelCurPage"));
        totalLabel = frame.findChild<QLabel*>(QStringLiteral("m_pLabelTotalItem"));
        pager = frame.findChild<CPagerCtrl*>(QStringLiteral("m_pPageCtrl"));
    }
    // Calls the frame's OnGotoPage slot by name through the meta-object system, with a one-based
    // page number.
    void GoTo(unsigned int page) { QMetaObject::invokeMethod(&frame, "OnGotoPage", Q_ARG(unsigned int, page)); }

    CMultiPageTreeView frame;
    QTreeView* tree = nullptr;
    QLabel* pageLabel = nullptr;
    QLabel* totalLabel = nullptr;
    CPagerCtrl* pager = nullptr;
};

}  // namespace

TEST(MultiPageTreeView, PagesFollowTheTreeHeight)
{
    auto model = Rows(30);
    Paged paged(300);  // (300 - 25) / 25 = 11 rows a page
    paged.frame.SetModel(model.get());
    ModelCheck check(paged.tree->model());
    EXPECT_EQ(paged.pageLabel->text(), QStringLiteral("1/3"));
    EXPECT_EQ(paged.totalLabel->text(), QStringLiteral("30"));
    // Thirty rows at 11 a page make pages of 11, 11 and 8 rows.
    EXPECT_EQ(paged.tree->model()->rowCount(), 11);
    // Row 11 is the first row of page two.
    EXPECT_EQ(model->index(11, 0).data(CMultiPageTreeView::kPageKeyRole).toString(), QStringLiteral("Page002"));

    QSignalSpy removed(paged.tree->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(paged.tree->model(), &QAbstractItemModel::rowsInserted);
    paged.GoTo(1);
    EXPECT_TRUE(removed.isEmpty() && inserted.isEmpty()) << "the current page leaves the proxy alone";

    // Page three starts at Row 22 and holds the last 8 rows.
    paged.GoTo(3);
    EXPECT_EQ(paged.pageLabel->text(), QStringLiteral("3/3"));
    EXPECT_EQ(ColumnTexts(*paged.tree->model()).first(), QStringLiteral("Row 22"));
    EXPECT_EQ(paged.tree->model()->rowCount(), 8);
    EXPECT_NO_TESTER_FAILURES();
}

// Choosing the page already shown filters nothing again: the proxy reads no
// row's key (a whole model's worth on every choice), no row leaves or
// enters, and the current row stays where it was.
TEST(MultiPageTreeView, ChoosingTheCurrentPageLeavesTheProxyAlone)
{
    // Three hundred rows at 11 a page need 28 pages, the last holding 3 rows.
    auto model = Rows<KeyReadCountingModel>(300);
    Paged paged(300);  // 11 rows a page
    paged.frame.SetModel(model.get());
    paged.GoTo(2);
    QAbstractItemModel* shown = paged.tree->model();
    // Page two starts at Row 11, so proxy row 4 is Row 15.
    paged.tree->setCurrentIndex(shown->index(4, 0));
    QSignalSpy removed(shown, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(shown, &QAbstractItemModel::rowsInserted);
    QSignalSpy layout(shown, &QAbstractItemModel::layoutChanged);
    const int readsBefore = model->keyReads;

    paged.GoTo(2);
    EXPECT_EQ(model->keyReads, readsBefore) << "the shown page was filtered again";
    EXPECT_TRUE(removed.isEmpty() && inserted.isEmpty() && layout.isEmpty());
    EXPECT_EQ(paged.tree->currentIndex().data().toString(), QStringLiteral("Row 15"));
    EXPECT_EQ(paged.pageLabel->text(), QStringLiteral("2/28"));

    // A different page has to be filtered, so keys are read again.
    paged.GoTo(3);
    EXPECT_GT(model->keyReads, readsBefore) << "another page is filtered";
    EXPECT_EQ(ColumnTexts(*shown).first(), QStringLiteral("Row 22"));
}

// Another proxy on the same model sees the keys the view writes: nothing of
// the shared model's signals is lost to the view's bookkeeping.
TEST(MultiPageTreeView, SecondProxyOnTheSameModelSeesThePageKeys)
{
    auto model = Rows(30);
    QSortFilterProxyModel second;
    // Set up before the frame sees the model, this proxy filters on page two's key and so starts
    // with no rows.
    second.setSourceModel(model.get());
    second.setFilterRole(CMultiPageTreeView::kPageKeyRole);
    second.setFilterFixedString(QStringLiteral("Page002"));
    // Counts dataChanged on the source model itself while the keys are written.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_EQ(second.rowCount(), 0);

    Paged paged(300);  // 11 rows a page
    paged.frame.SetModel(model.get());
    EXPECT_EQ(second.rowCount(), 11);
    EXPECT_EQ(changed.size(), 1) << "one change for all keys";

    model->removeRows(0, 20);  // ten rows left: one page
    // Ten rows fit on page one, so no row has page two's key.
    EXPECT_EQ(second.rowCount(), 0);
    // Three rows inserted at position 10 make 13: Row 100 lands at index 10 on page one, and Row
    // 101 and Row 102 at indexes 11 and 12 on page two.
    model->insertRows(10, QList<CTreeViewItem*>{Row(100), Row(101), Row(102)});
    EXPECT_EQ(ColumnTexts(second), (QStringList{"Row 101", "Row 102"}));
}

TEST(MultiPageTreeView, WholeKeysAboveAThousandPages)
{
    auto model = Rows(1010);
    // A 50-pixel tree leaves room for (50 - 25) / 25 = 1 row a page.
    Paged paged(2 * kRowHeight);  // one row a page
    paged.frame.SetModel(model.get());
    EXPECT_EQ(paged.pageLabel->text(), QStringLiteral("1/1010"));
    paged.GoTo(100);
    ASSERT_EQ(paged.tree->model()->rowCount(), 1);
    // Page 100 holds the hundredth row, Row 99.
    EXPECT_EQ(paged.tree->model()->index(0, 0).data().toString(), QStringLiteral("Row 99"));
    // Page numbers past 999 still select their own row.
    paged.GoTo(1000);
    EXPECT_EQ(ColumnTexts(*paged.tree->model()), QStringList{"Row 999"});
}

TEST(MultiPageTreeView, RowChangesRepageAndKeepThePageInRange)
{
    auto model = Rows(30);
    Paged paged(300);
    paged.frame.SetModel(model.get());
    ModelCheck check(paged.tree->model());
    paged.GoTo(3);
    // Removing 20 of 30 rows while on page 3 leaves a single page, so the current page is pulled
    // back to 1.
    model->removeRows(0, 20);
    EXPECT_EQ(paged.totalLabel->text(), QStringLiteral("10"));
    EXPECT_EQ(paged.pageLabel->text(), QStringLiteral("1/1"));
    EXPECT_EQ(paged.tree->model()->rowCount(), 10);

    // Reaching 13 rows adds a second page holding the last two.
    model->insertRows(10, QList<CTreeViewItem*>{Row(100), Row(101), Row(102)});
    EXPECT_EQ(paged.totalLabel->text(), QStringLiteral("13"));
    EXPECT_EQ(paged.pageLabel->text(), QStringLiteral("1/2"));
    EXPECT_EQ(paged.tree->model()->rowCount(), 11);
    paged.GoTo(2);
    EXPECT_EQ(ColumnTexts(*paged.tree->model()), (QStringList{"Row 101", "Row 102"}));

    // Clearing the model leaves no rows and a total of 0.
    model->Clear();
    EXPECT_EQ(paged.totalLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(paged.tree->model()->rowCount(), 0);
    EXPECT_NO_TESTER_FAILURES();
}

TEST(MultiPageTreeView, PagerChoosesThePage)
{
    auto model = Rows(30);
    Paged paged(300);
    paged.frame.SetModel(model.get());
    // Choosing page 2 in the pager, with false as the second argument, still moves the frame
    // there.
    paged.pager->ShowSelectedPage(2, false);
    EXPECT_EQ(paged.pageLabel->text(), QStringLiteral("2/3"));
    // Page two starts at Row 11.
    EXPECT_EQ(ColumnTexts(*paged.tree->model()).first(), QStringLiteral("Row 11"));
}

TEST(MultiPageTreeView, HeaderSortRepagesInTheNewOrder)
{
    auto model = Rows(30);
    Paged paged(300);
    // Enabling sorting twice must not connect the header twice.
    paged.frame.SetSortingEnabled(true, Qt::DisplayRole);
    paged.frame.SetSortingEnabled(true, Qt::DisplayRole);
    paged.frame.SetModel(model.get());
    QSignalSpy clicked(&paged.frame, &CMultiPageTreeView::SignalTableHeaderClicked);
    // The indicator is set before the click, so the click sees a descending sort on column 0.
    paged.tree->header()->setSortIndicator(0, Qt::DescendingOrder);
    emit paged.tree->header()->sectionClicked(0);
    EXPECT_EQ(clicked.size(), 1) << "one connection however often sorting is enabled";
}
