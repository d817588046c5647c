/*
 * Shows a model's rows in pages inside a tree view. DoPaging writes each source row's page key
 * into column 0 under kPageKeyRole, and a sort/filter proxy then shows only the rows whose key
 * matches the current page in full. The page size comes from the tree's height, less the header,
 * divided by the row height, so resizes and style changes page the rows again. Page requests from
 * the pager go through OnGotoPage to ShowPage, which only swaps the filter. Row inserts, removals
 * and resets in the model rerun DoPaging.
 */
#include "pellix/itemviews/CMultiPageTreeView.h"

#include "CMultiPageTreeViewUi.h"
#include "PageKeys.h"
#include "pellix/itemviews/CPagerCtrl.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace Pellix {

namespace {

// The whole key must match: a containment test would let Page100 show the
// rows of Page1000 to Page1009.
QRegExp WholeKey(unsigned int page)
{
    return QRegExp(QLatin1Char('^') + QRegExp::escape(PageKey(page)) + QLatin1Char('$'), Qt::CaseInsensitive,
                   QRegExp::RegExp);
}

}  // namespace

CMultiPageTreeView::CMultiPageTreeView(QWidget* parent) : QFrame(parent, Qt::WindowFlags()), ui(new Ui)
{
    ui->setupUi(this);
    ui->m_pTreeView->installEventFilter(this);
    m_pProxyModel = new QSortFilterProxyModel(this);
    // Sorting is done on the source model, in OnSortTable. The proxy keeps sort role -1 until
    // SetSortingEnabled gives it one.
    m_pProxyModel->setSortRole(-1);
    connect(ui->m_pPageCtrl, &CPagerCtrl::SignalShowPage, this, &CMultiPageTreeView::OnGotoPage);
}

CMultiPageTreeView::~CMultiPageTreeView() = default;

void CMultiPageTreeView::SetModel(QAbstractItemModel* model)
{
    // Only this view's connections to the old model are dropped; the model's other listeners stay.
    if (m_pModel) {
        disconnect(m_pModel, nullptr, this, nullptr);
    }
    m_pModel = model;
    m_pProxyModel->setSourceModel(model);
    m_pProxyModel->setFilterKeyColumn(0);
    m_pProxyModel->setFilterRole(kPageKeyRole);
    ui->m_pTreeView->setModel(m_pProxyModel);
    if (model) {
        // Connected after the proxy's own handlers, so re-paging sees the proxy up to date.
        connect(model, &QAbstractItemModel::rowsInserted, this, &CMultiPageTreeView::OnModelChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CMultiPageTreeView::OnModelChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &CMultiPageTreeView::OnModelChanged);
        // The source is sorted on column 0, in the header's current order, before the first
        // paging, so the page keys follow the sorted order.
        if (ui->m_pTreeView->isSortingEnabled()) {
            model->sort(0, ui->m_pTreeView->header()->sortIndicatorOrder());
        }
    }
    DoPaging();
    UpdateLabels();
}

void CMultiPageTreeView::SetSortingEnabled(bool enable, int role)
{
    ui->m_pTreeView->setSortingEnabled(enable);
    if (enable) {
        m_pProxyModel->setSortRole(role);
        connect(ui->m_pTreeView->header(), &QHeaderView::sectionClicked, this, &CMultiPageTreeView::OnSortTable,
                Qt::UniqueConnection);
    }
}

bool CMultiPageTreeView::eventFilter(QObject* watched, QEvent* event)
{
    // A style change can alter the row or header height and with it the number of rows per page.
    if (watched == ui->m_pTreeView && event->type() == QEvent::StyleChange && m_pModel) {
        DoPaging();
    }
    return QFrame::eventFilter(watched, event);
}

void CMultiPageTreeView::resizeEvent(QResizeEvent* event)
{
    if (m_pModel) {
        DoPaging();
    }
    QFrame::resizeEvent(event);
}

void CMultiPageTreeView::OnGotoPage(unsigned int uiPage)
{
    // Asking for the page already shown does nothing, so the filter is not rebuilt.
    if (uiPage == m_uiCurrentPage) {
        return;
    }
    ShowPage(uiPage);
    UpdateLabels();
}

void CMultiPageTreeView::OnModelChanged()
{
    DoPaging();
    UpdateLabels();
}

void CMultiPageTreeView::OnSortTable(int iColumn)
{
    auto* header = qobject_cast<QHeaderView*>(sender());
    if (!header || !m_pModel) {
        return;
    }
    emit SignalTableHeaderClicked(iColumn);
    m_pModel->sort(iColumn, header->sortIndicatorOrder());
    DoPaging();
}

int CMultiPageTreeView::RowsPerPage() const
{
    const QTreeView* tree = ui->m_pTreeView;
    const int header = tree->header()->isHidden() ? 0 : tree->header()->height();
    // Example: a tree 400 high with a 30-pixel header and a usable row height of 34 gives 370 / 34
    // = 10 before AtLeastOneRow.
    return AtLeastOneRow((tree->height() - header) / UsableRowHeight(tree->sizeHintForRow(0), tree));
}

void CMultiPageTreeView::DoPaging()
{
    if (!m_pModel || !m_pProxyModel->sourceModel()) {
        return;
    }
    const unsigned int rowsPerPage = unsigned(RowsPerPage());
    const int rows = m_pModel->rowCount();
    m_uiPageCount = 0;
    {
        // The keys are the view's bookkeeping: written silently, then the
        // proxy filters once when the page is shown below.
        const QSignalBlocker blocker(m_pModel.data());
        QVariant key;
        for (int row = 0; row < rows; ++row) {
            // Rows get their keys in order. With 10 rows per page, rows 0–9 get page 1's key and
            // rows 10–19 get page 2's. The key is rebuilt only when the page number changes, and
            // the page count ends as the last row's page, or 0 for an empty model.
            if (unsigned(row) / rowsPerPage + 1 != m_uiPageCount) {
                m_uiPageCount = unsigned(row) / rowsPerPage + 1;
                key = PageKey(m_uiPageCount);
            }
            m_pModel->setData(m_pModel->index(row, 0), key, kPageKeyRole);
        }
    }
    // Other views and proxies of the model learn of the keys once.
    if (rows > 0) {
        emit m_pModel->dataChanged(m_pModel->index(0, 0), m_pModel->index(rows - 1, 0), {kPageKeyRole});
    }
    // Never an empty view while rows exist.
    if (m_uiPageCount > 0 && m_uiCurrentPage > m_uiPageCount) {
        m_uiCurrentPage = m_uiPageCount;
    }
    // With no rows the clamp above is skipped, and only a current page of 0 is raised to 1.
    if (m_uiCurrentPage == 0) {
        m_uiCurrentPage = 1;
    }
    ShowPage(m_uiCurrentPage);
    UpdateLabels();
    // The pager learns the new count before the page, because its ShowSelectedPage ignores any
    // page above the count it holds. Forcing makes it signal even when the page is unchanged.
    ui->m_pPageCtrl->SetPageCount(m_uiPageCount);
    ui->m_pPageCtrl->ShowSelectedPage(m_uiCurrentPage, true);
}

void CMultiPageTreeView::ShowPage(unsigned int page)
{
    m_uiCurrentPage = page;
    // m_uiCurrentPage changes before the filter, so the following UpdateLabels reads the new page.
    m_pProxyModel->setFilterRegExp(WholeKey(page));
}

void CMultiPageTreeView::UpdateLabels()
{
    // Reads current page over page count, e.g. "3/7"; the total is the source's top-level row
    // count.
    ui->m_pLabelCurPage->setText(QStringLiteral("%1/%2").arg(m_uiCurrentPage).arg(m_uiPageCount));
    ui->m_pLabelTotalItem->setText(QString::number(m_pModel ? m_pModel->rowCount() : 0));
}

}  // namespace Pellix
