#pragma once

#include "pellix/PellixExport.h"

#include <QFrame>
#include <QPointer>
#include <QScopedPointer>

class QAbstractItemModel;
class QSortFilterProxyModel;

namespace Pellix {

// Shows any item model page by page: a tree over a bar with the total row
// count, "current/count" and a pager. Every top-level row gets a page key in
// role 257 of its first column and a proxy shows only the current page's rows;
// the page size follows the tree's height. The model is not owned.
// GUI thread only.
class PELLIX_EXPORT CMultiPageTreeView : public QFrame {
    Q_OBJECT
public:
    static const int kPageKeyRole = Qt::UserRole + 1;

    explicit CMultiPageTreeView(QWidget* parent = nullptr);
    ~CMultiPageTreeView() override;

    void SetModel(QAbstractItemModel* model);
    void SetSortingEnabled(bool enable, int role);

Q_SIGNALS:
    void SignalTableHeaderClicked(int iColumn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void OnGotoPage(unsigned int uiPage);
    void OnModelChanged();
    void OnSortTable(int iColumn);

private:
    struct Ui;
    void DoPaging();
    int RowsPerPage() const;
    void ShowPage(unsigned int page);
    void UpdateLabels();

    QScopedPointer<Ui> ui;
    QPointer<QAbstractItemModel> m_pModel;
    QSortFilterProxyModel* m_pProxyModel = nullptr;
    unsigned int m_uiCurrentPage = 1;
    unsigned int m_uiPageCount = 0;
};

}  // namespace Pellix
