#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CComboBox.h"

#include <QModelIndex>
#include <QPointer>

class QAbstractItemView;

namespace Pellix {

class CFilterViewContainer;

// Editable combo box whose drop-down is a container window with an item view
// (a tree by default); with a shared model a click in the view picks the row.
class PELLIX_EXPORT CLocationComboBox : public CComboBox {
    Q_OBJECT
public:
    explicit CLocationComboBox(QWidget* parent = nullptr, bool sharedModel = true);
    ~CLocationComboBox() override;

    void SetViewContainer(CFilterViewContainer* container);
    CFilterViewContainer* ViewContainer() const;
    void SetLocationModel(QAbstractItemModel* model);
    QAbstractItemModel* LocationModel() const;
    QAbstractItemView* LocationView() const;
    void SetLocationView(QAbstractItemView* view);
    void SetViewSize(int width, int height);
    void ClearFilterText();

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void ShowCompletionList();
    bool IsAtValidRect();
    QModelIndex ParseModel(QAbstractItemModel* model, const QModelIndex& parent, QString text);

private Q_SLOTS:
    void OnLocationViewItem();
    void OnSetCurrentIndex(const QModelIndex& index);

private:
    bool m_bSharedModel = true;
    QPointer<CFilterViewContainer> m_pContainer;
    int m_iViewWidth = -1;
    int m_iViewHeight = -1;
};

}  // namespace Pellix
