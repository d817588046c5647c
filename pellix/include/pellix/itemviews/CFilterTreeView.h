#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CTableView.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <vector>

class QSortFilterProxyModel;

namespace Pellix {

class CSortFilterProxyModel;
class CTreeViewItem;
class CTreeViewModel;

// Table view that shows a CTreeViewModel page by page and filters it by
// per-column value groups or by a free text. Every row gets a page key
// ("Page001"...) in Qt::WhatsThisRole of its first column; the paged proxy
// shows the rows of the current page. The view only reports page and row
// counts (SignalModelChanged); the owner shows them in a pager of its own and
// calls OnCurrentPageChanged with the chosen page.
//
// Everything runs on the GUI thread: the models and proxies are never touched
// from another thread. Page keys are written with the source's signals held
// back, and the proxies filter once afterwards.
class PELLIX_EXPORT CFilterTreeView : public CTableView {
    Q_OBJECT
public:
    explicit CFilterTreeView(QWidget* parent = nullptr);
    ~CFilterTreeView() override;

    void SetSourceModel(CTreeViewModel* model);
    void AddTopLevelItems(const QList<CTreeViewItem*>& items);
    int TopLevelItemCount() const;
    void Clear();

    // One value group and one skip flag per column; column 0's group is a
    // single string holding every accepted value.
    void StartFilterByTextgroup(const std::vector<QStringList>& groups, const std::vector<bool>& skip);
    // Spaces match anything: "north gate" finds "north main gate".
    void StartFilterByCustomStr(QString text);
    void ResetFilterModel();
    void WaitForFilterFinished();
    void WaitForFilterByCustomStrFinished();
    void WaitForResize();

    void SetAscendingOrder(int column);
    void SetDescendingOrder(int column);
    void SetNotSort();
    void SetItemsPerPage(bool automatic, int count);
    void SetOpenMouseState(bool open);
    QSortFilterProxyModel* GetModelNoPageInfo() const;
    // The last text filter as applied, its spaces turned into "*".
    QString GetCustomFilterText() const { return m_strCustomFilter; }

public Q_SLOTS:
    void StartSearch();
    void EndSearch();

Q_SIGNALS:
    void SignalClickRelease(const QModelIndex& miIndex);
    void SignalModelChanged(int iTotalPage, int iTotalNum, bool bResized);
    void SignalResizeChanged();
    void SignalItemPerPageChanged();
    void SignalSetPageFirstNum(int, int);
    void SignalReSetColumnWidth();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual bool CheckMouseValid(const QModelIndex& index);
    // Measures the header and row heights with a one-row probe model.
    void testTreeItemHeight();

private Q_SLOTS:
    void OnCurrentPageChanged(int iCurrentPage);
    void OnSignalResizeChanged();
    void DoPaging(bool);
    void OnSignalOkBtnClick();
    void OnSignalStartFiltering(bool bStart);
    void OnSortTable(int iColumn, Qt::SortOrder order);

private:
    void OnDoPaging();
    void FinalDoPage();
    void ChangePage();
    int RowsPerPage() const;
    int WritePageKeys();
    void SortAndPage(int column, Qt::SortOrder order);
    void ShowPagedModel();

    QString m_strCustomFilter;
    bool m_bFilterActive = false;
    QPointer<CTreeViewModel> m_pSourceModel;
    CSortFilterProxyModel* m_pPagedModel = nullptr;
    CSortFilterProxyModel* m_pUnpagedModel = nullptr;
    QRect m_rectLast;
    int m_iPageCount = 0;
    int m_iItemPerPage = 1;
    int m_iPagedRows = 0;  // rows of the last paging, all pages together
    int m_iCurrentPage = 1;
    int m_iItemHeight = 1;
    int m_iHeaderHeight = 1;
    int m_iFixedItemPerPage = 1;
    bool m_bAutoItemPerPage = true;
    bool m_bOpenMouseState = false;
};

}  // namespace Pellix
