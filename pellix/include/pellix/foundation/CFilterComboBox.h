#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CComboBox.h"

#include <QModelIndex>

class QSortFilterProxyModel;

namespace Pellix {

class CListView;

// Editable combo box: what the user types filters the items into a completion
// list under the edit field; picking a match makes it current.
class PELLIX_EXPORT CFilterComboBox : public CComboBox {
    Q_OBJECT
public:
    explicit CFilterComboBox(QWidget* parent = nullptr);
    ~CFilterComboBox() override;

    CListView* filterCompletion();
    QSortFilterProxyModel* filterModel();

Q_SIGNALS:
    void SignalActivated(const QModelIndex& miIndex);

public Q_SLOTS:
    void OnShowFilterCompletion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void OnComplete(const QModelIndex& index);
    void OnModelChanged();

private:
    void ShowGeometry(const QRect& rect);

    CListView* m_pCompletion = nullptr;
    QSortFilterProxyModel* m_pFilterModel = nullptr;
    CListView* m_pView = nullptr;
};

}  // namespace Pellix
