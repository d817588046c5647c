#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CLocationComboBox.h"

namespace Pellix {

// Non-editable combo box for choosing one node of a tree model from a pop-up
// tree with a keyword search line; shows the chosen node's text as its only item.
class PELLIX_EXPORT CMultilevelComboBox : public CLocationComboBox {
    Q_OBJECT
public:
    // Items whose data under this role converts to false cannot be chosen.
    static constexpr int kSelectableRole = 378;

    explicit CMultilevelComboBox(QWidget* parent = nullptr);
    ~CMultilevelComboBox() override;

    void SetModel(QAbstractItemModel* model);
    QModelIndex GetCurrentIndex();
    void SetCurrentIndex(const QModelIndex& index);

Q_SIGNALS:
    void SignalPressed(const QModelIndex& miIndex);
    void SignalCurrentIndexChanged(const QModelIndex& miIndex);
    void SignalCurrentChanged(const QModelIndex& miCurrent, const QModelIndex& miPrevious);

protected Q_SLOTS:
    void OnPressed(const QModelIndex& miIndex);
    void OnDataChanged(const QModelIndex& miTopLeft, const QModelIndex& miRightBottom);
    void OnCurrentSelChanged(const QModelIndex& miCurrent, const QModelIndex& miPrevious);

private:
    void ShowChosen(const QModelIndex& index);
};

}  // namespace Pellix
