/*
 * Shows a tree model through two sort-filter proxies: a paged one set on the view, and an unpaged
 * one that GetModelNoPageInfo hands out. Paging writes a page key into WhatsThisRole of every
 * source row, in the order the paged proxy shows the rows. The paged proxy, which filters on that
 * role, is then limited to the current page's key. Filter, sort and resize changes detach the
 * view, set and rerun the filters on both proxies, repage, and then set the paged proxy on the
 * view again. Resize reactions are queued, so they run after the resize event has returned.
 */
#include "pellix/itemviews/CFilterTreeView.h"

#include "PageKeys.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CMoreRightPixmapDelegate.h"
#include "pellix/itemviews/CSortFilterProxyModel.h"
#include "pellix/itemviews/CTreeViewModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace Pellix {

namespace {

// Tests every row anew. A rebuilt mapping costs one pass over the rows, where
// Qt's incremental re-filtering rebuilds it once per run of changed rows.
void Refilter(CSortFilterProxyModel* proxy) { proxy->invalidate(); }

// Turns off both the custom filter and the page filter; callers still have to call Refilter for
// the change to take effect.
void ClearFilter(CSortFilterProxyModel* proxy)
{
    proxy->SetCoustomFilter(CSortFilterProxyModel::NoFilter, QRegExp());
    proxy->SetPageRole(false, QString());
}

}  // namespace

CFilterTreeView::CFilterTreeView(QWidget* parent) : CTableView(parent)
{
    // Measured with a probe model so the row and header heights that RowsPerPage needs are known
    // before any real model exists.
    testTreeItemHeight();
    setItemDelegate(new CMoreRightPixmapDelegate(this));
    m_pPagedModel = new CSortFilterProxyModel(this);
    // Page keys live in WhatsThisRole, so this is the role that ChangePage's key expression is
    // matched against.
    m_pPagedModel->setFilterRole(Qt::WhatsThisRole);
    m_pPagedModel->setFilterKeyColumn(0);
    m_pUnpagedModel = new CSortFilterProxyModel(this);
    m_pUnpagedModel->setFilterKeyColumn(0);
    // Queued, so repaging runs from the event loop after resizeEvent and the base class's resize
    // handling have finished.
    connect(this, &CFilterTreeView::SignalResizeChanged, this, &CFilterTreeView::OnSignalResizeChanged,
            Qt::QueuedConnection);
    connect(this, &CFilterTreeView::SignalItemPerPageChanged, this, &CFilterTreeView::OnSignalResizeChanged);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sortIndicatorChanged, this, &CFilterTreeView::OnSortTable);
}

CFilterTreeView::~CFilterTreeView() = default;

void CFilterTreeView::SetSourceModel(CTreeViewModel* model)
{
    m_pSourceModel = model;
    // The proxies test the source's live column count, so columns the model
    // gains later are filtered too.
    m_pPagedModel->setSourceModel(model);
    m_pUnpagedModel->setSourceModel(model);
    // A null rectangle makes the next resizeEvent only record the geometry rather than repage.
    m_rectLast = QRect();
    setModel(m_pPagedModel);
}

void CFilterTreeView::AddTopLevelItems(const QList<CTreeViewItem*>& items)
{
    if (!items.isEmpty() && m_pSourceModel) {
        m_pSourceModel->insertRows(m_pSourceModel->rowCount(), items);
    }
}

int CFilterTreeView::TopLevelItemCount() const { return m_pSourceModel ? m_pSourceModel->rowCount() : 0; }

void CFilterTreeView::Clear()
{
    if (m_pSourceModel) {
        m_pSourceModel->Clear();
    }
}

void CFilterTreeView::StartSearch()
{
    // The view is detached so it holds no proxy while rows are cleared and the filters are reset.
    setModel(nullptr);
    Clear();
    // The search brings new rows: no filter of the last ones stays in force.
    m_bFilterActive = false;
    for (CSortFilterProxyModel* proxy : {m_pPagedModel, m_pUnpagedModel}) {
        ClearFilter(proxy);
        Refilter(proxy);
    }
}

void CFilterTreeView::EndSearch()
{
    DoPaging(false);
    ShowPagedModel();
}

void CFilterTreeView::StartFilterByTextgroup(const std::vector<QStringList>& groups, const std::vector<bool>& skip)
{
    ResetFilterModel();
    setModel(nullptr);
    // The proxies take Qt lists, so the std::vectors are copied into QLists first.
    const QList<QStringList> groupList(groups.begin(), groups.end());
    const QList<bool> skipList(skip.begin(), skip.end());
    for (CSortFilterProxyModel* proxy : {m_pPagedModel, m_pUnpagedModel}) {
        proxy->SetTextGroups(groupList);
        proxy->SetSkipColumns(skipList);
    }
    // Both proxies switch to text-group filtering and rerun it, and the view counts as filtered
    // from then on.
    WaitForFilterFinished();
    DoPaging(false);
    ShowPagedModel();
}

void CFilterTreeView::StartFilterByCustomStr(QString text)
{
    ResetFilterModel();
    setModel(nullptr);
    m_strCustomFilter = text;
    WaitForFilterByCustomStrFinished();
    DoPaging(false);
    ShowPagedModel();
}

void CFilterTreeView::ResetFilterModel()
{
    setModel(nullptr);
    ClearFilter(m_pPagedModel);
    Refilter(m_pPagedModel);
    m_bFilterActive = false;
    DoPaging(false);
    ShowPagedModel();
    ClearFilter(m_pUnpagedModel);
    Refilter(m_pUnpagedModel);
}

void CFilterTreeView::WaitForFilterFinished()
{
    for (CSortFilterProxyModel* proxy : {m_pPagedModel, m_pUnpagedModel}) {
        proxy->SetPageRole(false, QString());
        proxy->SetCoustomFilter(CSortFilterProxyModel::FilterByTextGroup, QRegExp());
        Refilter(proxy);
    }
    m_bFilterActive = true;
}

void CFilterTreeView::WaitForFilterByCustomStrFinished()
{
    // Spaces become wildcards, so "foo bar" becomes "foo*bar" and matches text with anything
    // between the two words.
    m_strCustomFilter.replace(QLatin1Char(' '), QLatin1Char('*'));
    const QRegExp expression(m_strCustomFilter, Qt::CaseInsensitive, QRegExp::Wildcard);
    for (CSortFilterProxyModel* proxy : {m_pPagedModel, m_pUnpagedModel}) {
        proxy->SetPageRole(false, QString());
        proxy->SetCoustomFilter(CSortFilterProxyModel::FilterByRegExp, expression);
        Refilter(proxy);
    }
    m_bFilterActive = true;
}

void CFilterTreeView::WaitForResize()
{
    // Only the paged proxy loses its page filter, so all of its filtered rows are present when the
    // page keys are rewritten.
    m_pPagedModel->SetPageRole(false, QString());
    Refilter(m_pPagedModel);
}

void CFilterTreeView::SetAscendingOrder(int column) { SortAndPage(column, Qt::AscendingOrder); }

void CFilterTreeView::SetDescendingOrder(int column) { SortAndPage(column, Qt::DescendingOrder); }

// A sort role of -1 leaves the unpaged proxy with no role to sort by.
void CFilterTreeView::SetNotSort() { m_pUnpagedModel->setSortRole(-1); }

void CFilterTreeView::SetItemsPerPage(bool automatic, int count)
{
    m_bAutoItemPerPage = automatic;
    m_iFixedItemPerPage = count;
}

void CFilterTreeView::SetOpenMouseState(bool open) { m_bOpenMouseState = open; }

QSortFilterProxyModel* CFilterTreeView::GetModelNoPageInfo() const { return m_pUnpagedModel; }

void CFilterTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // The index is read before the base class handles the release, which may change the view.
    const QModelIndex index = indexAt(event->pos());
    CTableView::mouseReleaseEvent(event);
    emit SignalClickRelease(index);
}

void CFilterTreeView::resizeEvent(QResizeEvent* event)
{
    CTableView::resizeEvent(event);
    if (!m_pSourceModel) {
        return;
    }
    // The first size after a new model is only remembered.
    if (m_rectLast.isNull()) {
        m_rectLast = geometry();
        return;
    }
    if (geometry() != m_rectLast) {
        m_rectLast = geometry();
        emit SignalResizeChanged();
    }
}

bool CFilterTreeView::CheckMouseValid(const QModelIndex& index)
{
    // A row counts as clickable when ItemFlagsRole has the editable bit or the row carries a
    // Pixmap1Role value.
    return (index.data(ItemFlagsRole).toInt() & Qt::ItemIsEditable) || index.data(Pixmap1Role).isValid();
}

void CFilterTreeView::testTreeItemHeight()
{
    QAbstractItemModel* shown = model();
    // The probe lives on the stack, so the previous model is restored before the function returns
    // and the probe is destroyed.
    QStandardItemModel probe;
    probe.appendRow(new QStandardItem(QStringLiteral("test")));
    setModel(&probe);
    m_iHeaderHeight = header()->sizeHint().height();
    m_iItemHeight = sizeHintForRow(0);
    setModel(shown);
}

void CFilterTreeView::OnCurrentPageChanged(int iCurrentPage)
{
    // Page numbers start at 1, and an empty source has no pages to show.
    if (!m_pSourceModel || m_pSourceModel->rowCount() == 0 || iCurrentPage < 1) {
        return;
    }
    m_iCurrentPage = iCurrentPage;
    ChangePage();
    // Brings the first row of the newly shown page into view.
    if (model() == m_pPagedModel && m_pPagedModel->rowCount() > 0) {
        scrollTo(m_pPagedModel->index(0, 0), QAbstractItemView::EnsureVisible);
    }
}

void CFilterTreeView::OnSignalResizeChanged()
{
    if (!m_pSourceModel || m_pSourceModel->rowCount() == 0) {
        return;
    }
    setModel(nullptr);
    WaitForResize();
    DoPaging(false);
    ShowPagedModel();
}

// The flag is ignored. The reported row count is the filtered count while a filter is active, and
// otherwise the source's row count.
void CFilterTreeView::DoPaging(bool)
{
    FinalDoPage();
    const int rows = m_bFilterActive ? m_iPagedRows : (m_pSourceModel ? m_pSourceModel->rowCount() : 0);
    emit SignalModelChanged(m_iPageCount, rows, true);
}

void CFilterTreeView::OnSignalOkBtnClick() { OnDoPaging(); }

void CFilterTreeView::OnSignalStartFiltering(bool bStart)
{
    if (bStart) {
        setModel(nullptr);
    } else {
        ShowPagedModel();
    }
}

void CFilterTreeView::OnSortTable(int iColumn, Qt::SortOrder order)
{
    if (order == Qt::DescendingOrder) {
        SetDescendingOrder(iColumn);
    } else {
        SetAscendingOrder(iColumn);
    }
}

void CFilterTreeView::OnDoPaging() { DoPaging(false); }

void CFilterTreeView::FinalDoPage()
{
    // Counters are reset first, so with no source the view reports zero pages and zero rows.
    m_iItemPerPage = RowsPerPage();
    m_iPageCount = 0;
    m_iPagedRows = 0;
    if (!m_pSourceModel) {
        return;
    }
    // Pages follow the rows as shown (filtered and sorted), so the walk needs
    // every row of the paged proxy; a page on show is shown again after.
    const bool pageShown = m_pPagedModel->IsPageRoleOn();
    if (pageShown) {
        m_pPagedModel->SetPageRole(false, QString());
        Refilter(m_pPagedModel);
    }
    m_iPageCount = WritePageKeys();
    if (pageShown) {
        ChangePage();
    }
}

void CFilterTreeView::ChangePage()
{
    const QString key = PageKey(unsigned(m_iCurrentPage));
    m_pPagedModel->SetPageRole(true, key);
    // Fixed-string and case-insensitive, so the key is matched literally against WhatsThisRole.
    m_pPagedModel->setFilterRegExp(QRegExp(key, Qt::CaseInsensitive, QRegExp::FixedString));
}

int CFilterTreeView::RowsPerPage() const
{
    if (!m_bAutoItemPerPage) {
        return AtLeastOneRow(m_iFixedItemPerPage);
    }
    const int space = height() - m_iHeaderHeight - horizontalScrollBar()->sizeHint().height();
    // For example, height 500, header 30 and scroll bar 20 leave 450; if UsableRowHeight gives 30,
    // that is 15 rows, less one, so 14 per page.
    return AtLeastOneRow(space / UsableRowHeight(m_iItemHeight, this) - 1);
}

int CFilterTreeView::WritePageKeys()
{
    // Written with the source's signals held back: the proxies would otherwise
    // test each row again on every key; the caller filters once afterwards,
    // and the change is announced once for other users of the source.
    const int rows = m_pPagedModel->rowCount();
    m_iPagedRows = rows;
    int page = 0;
    QModelIndexList written;
    written.reserve(rows);
    {
        const QSignalBlocker blocker(m_pSourceModel.data());
        QVariant key;
        for (int row = 0; row < rows; ++row) {
            // With 10 rows per page, rows 0 to 9 get page 1 and row 10 starts page 2; the key is
            // only rebuilt when the page changes.
            if (row / m_iItemPerPage + 1 != page) {
                page = row / m_iItemPerPage + 1;
                key = PageKey(unsigned(page));
            }
            const QModelIndex source = m_pPagedModel->mapToSource(m_pPagedModel->index(row, 0));
            // Only rows whose write succeeded are collected for the single announcement made after
            // the blocker ends.
            if (m_pSourceModel->setData(source, key, Qt::WhatsThisRole)) {
                written << source;
            }
        }
    }
    AnnounceWrittenKeys(m_pSourceModel.data(), written, Qt::WhatsThisRole);
    // The last page number reached is the page count, and it is 0 when the paged proxy has no
    // rows.
    return page;
}

void CFilterTreeView::SortAndPage(int column, Qt::SortOrder order)
{
    // Sorts on the displayed text, after the page filter is lifted so that every filtered row is
    // sorted and paged.
    m_pPagedModel->setSortRole(Qt::DisplayRole);
    m_pPagedModel->SetPageRole(false, QString());
    Refilter(m_pPagedModel);
    m_pPagedModel->sort(column, order);
    m_iItemPerPage = RowsPerPage();
    m_iPageCount = m_pSourceModel ? WritePageKeys() : 0;
    emit SignalModelChanged(m_iPageCount, m_pPagedModel->rowCount(), true);
    // After a sort the keys change, so the view returns to page 1.
    OnCurrentPageChanged(1);
}

void CFilterTreeView::ShowPagedModel()
{
    setModel(m_pPagedModel);
    emit SignalReSetColumnWidth();
}

}  // namespace Pellix
