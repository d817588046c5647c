/*
 * Flat list model over a CTreeViewItem root. The root's children are the rows, and the root's own
 * column data is the horizontal header. Only top-level rows get indexes, each carrying its item
 * pointer, so parent() is always invalid and rowCount is zero under any row. The root's column
 * count is the model's column count; it grows through insertColumns or through setHeaderData on a
 * section past the end.
 */
#include "pellix/itemviews/CTreeViewModel.h"

#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CTreeViewItem.h"

#include <QColor>

namespace Pellix {

// The root item has no parent and is deleted by the destructor together with every row.
CTreeViewModel::CTreeViewModel(QObject* parent) : QAbstractItemModel(parent), m_pRootItem(new CTreeViewItem(nullptr)) {}

CTreeViewModel::~CTreeViewModel() { delete m_pRootItem; }

CTreeViewItem* CTreeViewModel::GetItem(const QModelIndex& index) const
{
    // Invalid, foreign or pointerless indexes fall back to the root. setData rejects them
    // beforehand so that header data is not overwritten.
    if (index.isValid() && index.model() == this && index.internalPointer()) {
        return static_cast<CTreeViewItem*>(index.internalPointer());
    }
    return m_pRootItem;
}

CTreeViewItem* CTreeViewModel::RootItem() const { return m_pRootItem; }

QModelIndex CTreeViewModel::index(int row, int column, const QModelIndex& parent) const
{
    // Columns must already exist: with no columns, every index is invalid even when rows exist.
    if (parent.isValid() || row < 0 || column < 0 || column >= columnCount()) {
        return QModelIndex();
    }
    CTreeViewItem* child = m_pRootItem->Child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex CTreeViewModel::parent(const QModelIndex& /*index*/) const
{
    // Only top-level rows get indexes, so no index has a valid parent.
    return QModelIndex();
}

int CTreeViewModel::rowCount(const QModelIndex& parent) const
{
    // Children below a row have no indexes; reporting them would break views.
    return parent.isValid() ? 0 : m_pRootItem->ChildCount();
}

int CTreeViewModel::columnCount(const QModelIndex& /*parent*/) const { return m_pRootItem->ColumnCount(); }

QVariant CTreeViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    return GetItem(index)->data(index.column(), role);
}

bool CTreeViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An invalid index would address the header row through the root item.
    if (!index.isValid() || index.model() != this) {
        return false;
    }
    if (!GetItem(index)->SetData(index.column(), role, value)) {
        return false;
    }
    // The signal is emitted even when the value was unchanged, since SetData reports success
    // either way. An empty role list means any role may have changed.
    emit dataChanged(index, index, {});
    return true;
}

QVariant CTreeViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Every header section in both orientations is left- and vertically centered.
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return orientation == Qt::Horizontal ? m_pRootItem->data(section, role) : QVariant();
}

bool CTreeViewModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (section < 0) {
        return false;
    }
    QVariant stored = value;
    if (orientation == Qt::Horizontal && role == HeaderWidthRole) {
        // Header widths are stored as doubles whatever type the caller passes.
        stored = value.toDouble();
    }
    const int oldColumns = columnCount();
    if (section >= oldColumns) {
        // Header data beyond the last column adds columns; views must hear of them.
        beginInsertColumns(QModelIndex(), oldColumns, section);
        m_pRootItem->SetData(section, role, stored);
        endInsertColumns();
    } else {
        m_pRootItem->SetData(section, role, stored);
    }
    // Each header write also gives the section a darker grey foreground than the default that
    // SetData pads with.
    m_pRootItem->SetData(section, Qt::ForegroundRole, QColor(51, 51, 51, 255));
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags CTreeViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        // The invisible root only accepts drops, as views expect of it.
        return Qt::ItemIsDropEnabled;
    }
    return GetItem(index)->GetFlags(index.column());
}

bool CTreeViewModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // row may equal the count, which appends; a count below 1 is rejected.
    if (parent.isValid() || row < 0 || row > m_pRootItem->ChildCount() || count < 1) {
        return false;
    }
    beginInsertRows(parent, row, row + count - 1);
    // New rows start with no column data, so data() returns nothing for them until it is set.
    const bool ok = m_pRootItem->InsertChildren(row, count, columnCount());
    endInsertRows();
    return ok;
}

bool CTreeViewModel::insertColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || column < 0 || column > columnCount()) {
        return false;
    }
    beginInsertColumns(parent, column, column + count - 1);
    const bool ok = m_pRootItem->InsertColumns(column, count);
    endInsertColumns();
    return ok;
}

bool CTreeViewModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || rowCount(parent) < row + count) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    const bool ok = m_pRootItem->RemoveChildren(row, count);
    endRemoveRows();
    return ok;
}

bool CTreeViewModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || column < 0 || count <= 0 || column + count > columnCount()) {
        return false;
    }
    beginRemoveColumns(parent, column, column + count - 1);
    const bool ok = m_pRootItem->RemoveColumns(column, count);
    endRemoveColumns();
    // Once no columns remain, all rows are removed too, since rows without columns can have no
    // indexes.
    if (m_pRootItem->ColumnCount() == 0 && rowCount() > 0) {
        removeRows(0, rowCount());
    }
    return ok;
}

bool CTreeViewModel::insertRow(CTreeViewItem* item, int row, const QModelIndex& parent)
{
    if (!item || parent.isValid() || row < 0 || row > m_pRootItem->ChildCount()) {
        return false;
    }
    beginInsertRows(parent, row, row);
    // Reparents before InsertChild, which doesn't reparent. The root then owns the item.
    item->SetParent(m_pRootItem);
    const bool ok = m_pRootItem->InsertChild(row, item);
    endInsertRows();
    return ok;
}

bool CTreeViewModel::insertRows(int row, const QList<CTreeViewItem*>& items, const QModelIndex& parent)
{
    // A null entry or an empty list is rejected before any rows are announced.
    if (parent.isValid() || row < 0 || row > m_pRootItem->ChildCount() || items.isEmpty() || items.contains(nullptr)) {
        return false;
    }
    beginInsertRows(parent, row, row + items.size() - 1);
    const bool ok = m_pRootItem->InsertChilds(row, items);
    endInsertRows();
    return ok;
}

void CTreeViewModel::Clear()
{
    // A reset rather than a row removal; columns and header data are kept.
    beginResetModel();
    m_pRootItem->RemoveChildren(0, m_pRootItem->ChildCount());
    endResetModel();
}

}  // namespace Pellix
