#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CModelKeyMapping.h"

#include <QStandardItemModel>

namespace Pellix {

// QStandardItemModel of CStandardItem items: key-mapped reads, keyword colouring
// from the header's filter role, and a notice when a role is cleared.
class PELLIX_EXPORT CStandardItemModel : public QStandardItemModel, public CModelKeyMapping {
    Q_OBJECT
    Q_INTERFACES(Pellix::CModelKeyMapping)
public:
    explicit CStandardItemModel(QObject* parent = nullptr);
    ~CStandardItemModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

Q_SIGNALS:
    void SignalRemoveKeyRole(const QModelIndex& miIndex, int iRole);

public Q_SLOTS:
    void OnRemoveAllRows();
};

}  // namespace Pellix
