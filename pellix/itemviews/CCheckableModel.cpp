/*
 * Turns the combined model into a one-column check list whose check states are kept in
 * CheckStateDataRole rather than in the sources' own Qt::CheckStateRole. data and setData redirect
 * that role in both directions. GetCheckedIndexs searches the whole tree for the stored checked
 * value, and the destructor clears every row's stored state.
 */
#include "pellix/itemviews/CCheckableModel.h"

#include "pellix/itemviews/CItemDataRole.h"

namespace Pellix {

namespace {
// Written as a plain int, the same type GetCheckedIndexs searches for with Qt::Checked.
const int kUnchecked = Qt::Unchecked;
}

CCheckableModel::CCheckableModel(QObject* parent) : CCombination_Model(parent) { SetColumnCount(1); }

CCheckableModel::~CCheckableModel()
{
    // Runs while this class's data and setData are still in force, so the
    // sources keep unchecked values in their own role.
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        SetUnChecked(index(row, 0));
    }
}

void CCheckableModel::SetSourceModel(QAbstractItemModel* model) { AddModel(model); }

QList<QModelIndex> CCheckableModel::GetCheckedIndexs() const
{
    const QModelIndex start = index(0, 0);
    if (!start.isValid()) {
        return {};
    }
    // A hit count of -1 means no limit; with MatchRecursive the search covers every row from (0,0)
    // down, and an empty model gives an empty list.
    return match(start, CheckStateDataRole, QVariant(int(Qt::Checked)), -1, Qt::MatchRecursive | Qt::MatchExactly);
}

void CCheckableModel::SetAllUnChecked()
{
    const QModelIndex first = index(0, 0);
    // Only the cell at (0,0) is written, and only when it already reports a check state.
    if (first.isValid() && data(first, Qt::CheckStateRole).isValid()) {
        setData(first, kUnchecked, Qt::CheckStateRole);
    }
}

void CCheckableModel::SetUnChecked(const QModelIndex& index)
{
    const int rows = rowCount(index);
    // Children are cleared before their parent; the invalid root index itself is never written.
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = this->index(row, 0, index);
        if (hasChildren(child)) {
            SetUnChecked(child);
        }
        if (data(child, Qt::CheckStateRole).isValid()) {
            setData(child, kUnchecked, Qt::CheckStateRole);
        }
    }
    if (index.isValid() && data(index, Qt::CheckStateRole).isValid()) {
        setData(index, kUnchecked, Qt::CheckStateRole);
    }
}

QVariant CCheckableModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole) {
        // A stored value wins; otherwise the read falls through to the check state the source
        // itself reports.
        const QVariant stored = CCombination_Model::data(index, CheckStateDataRole);
        if (stored.isValid()) {
            return stored;
        }
    }
    return CCombination_Model::data(index, role);
}

bool CCheckableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return CCombination_Model::setData(index, value, role == Qt::CheckStateRole ? int(CheckStateDataRole) : role);
}

Qt::ItemFlags CCheckableModel::flags(const QModelIndex& index) const
{
    // The invisible root is no item and takes no check box.
    const Qt::ItemFlags base = CCombination_Model::flags(index);
    return index.isValid() ? base | Qt::ItemIsUserCheckable : base;
}

}  // namespace Pellix
