#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CComboBox.h"

#include <QModelIndex>

class QSortFilterProxyModel;

namespace Pellix {

class CListView;
class CComboBoxLine;

// Non-editable combo box whose click opens a search list of its own, with a
// search line laid over the combo box that filters it.
class PELLIX_EXPORT CSearchComboBox : public CComboBox {
    Q_OBJECT
public:
    explicit CSearchComboBox(QWidget* parent = nullptr);
    ~CSearchComboBox() override;

    CListView* DropView();
    // The search line over the combo box and the filter model (for owners and tests).
    QLineEdit* SearchLine() const;
    QSortFilterProxyModel* filterModel() const;

Q_SIGNALS:
    void SignalActivated(const QModelIndex& miIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void OnComplete(const QModelIndex& index);
    void OnModelChanged();
    void OnSearchEdited(const QString& text);
    void OnFollowCurrentRow();

private:
    void ShowGeometry(const QRect& rect);
    void ShowZeroGeometry(const QRect& rect);
    bool HandleDropKey(QObject* watched, QKeyEvent* event);
    bool HandleViewMouse(QObject* watched, QEvent* event);
    void OnViewShown(QObject* watched);
    void OnViewHidden();

    CListView* m_pDropView = nullptr;
    QSortFilterProxyModel* m_pFilterModel = nullptr;
    CComboBoxLine* m_pLine = nullptr;
    CListView* m_pView = nullptr;
    bool m_bForwarding = false;
};

}  // namespace Pellix
