/*
 * Qt item model backed by a tree of CTreeViewItem objects hanging from m_pRootItem. index, parent,
 * rowCount and columnCount translate between QModelIndex and those items, and GetItem gives the
 * item behind an index. The count-based insert and remove overrides sit beside two overloads that
 * insert ready-made items.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QAbstractItemModel>

namespace Pellix {

class CTreeViewItem;

// Flat table over CTreeViewItem rows. The invisible root's column data is the
// horizontal header; its children are the rows. Takes ownership of inserted items.
class PELLIX_EXPORT CTreeViewModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CTreeViewModel(QObject* parent = nullptr);
    ~CTreeViewModel() override;

    CTreeViewItem* GetItem(const QModelIndex& index) const;
    CTreeViewItem* RootItem() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

    // Declaring insertRow here hides every inherited insertRow overload; the using-declaration
    // below brings QAbstractItemModel's versions back.
    bool insertRow(CTreeViewItem* item, int row, const QModelIndex& parent = QModelIndex());
    // Takes a list of items instead of a count, so it overloads rather than overrides the
    // insertRows above.
    bool insertRows(int row, const QList<CTreeViewItem*>& items, const QModelIndex& parent = QModelIndex());
    using QAbstractItemModel::insertRow;

    void Clear();

private:
    // Has no default member initializer, so its value is indeterminate unless the constructor sets
    // it.
    CTreeViewItem* m_pRootItem;
};

}  // namespace Pellix
