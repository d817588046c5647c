#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CCombination_Model.h"

#include <QList>
#include <QModelIndex>

namespace Pellix {

// Combination model with a check box in every item. The check state lives in
// the source item under CheckStateDataRole; an item without that value shows
// its source's own check state. Destroying the model unchecks its sources.
// GUI thread only.
class PELLIX_EXPORT CCheckableModel : public CCombination_Model {
    Q_OBJECT
public:
    explicit CCheckableModel(QObject* parent = nullptr);
    ~CCheckableModel() override;

    void SetSourceModel(QAbstractItemModel* model);
    // Every checked item of column 0, through the whole tree, in match order.
    QList<QModelIndex> GetCheckedIndexs() const;
    // Unchecks the first top-level item only; sources that spread a parent's
    // state to its children do the rest.
    void SetAllUnChecked();
    // Unchecks the item's whole subtree in column 0, then the item itself;
    // items without check data are left alone.
    void SetUnChecked(const QModelIndex& index);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace Pellix
