/*
 * A proxy that accepts a row when any of its columns' display text matches the expression given to
 * SetCoustomFilter, or when that expression is empty.
 */
#include "pellix/itemviews/CMutilColumnFilterProxyModel.h"

namespace Pellix {

CMutilColumnFilterProxyModel::CMutilColumnFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

CMutilColumnFilterProxyModel::~CMutilColumnFilterProxyModel() = default;

// Only stores the expression; rows already filtered keep their state until the proxy filters
// again.
void CMutilColumnFilterProxyModel::SetCoustomFilter(const QRegExp& expression) { m_regExp = expression; }

bool CMutilColumnFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    const int columns = source->columnCount(sourceParent);
    for (int column = 0; column < columns; ++column) {
        const QString text = source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
        // indexIn finds a match anywhere in the text. A row with no columns is rejected.
        if (m_regExp.isEmpty() || m_regExp.indexIn(text) != -1) {
            return true;
        }
    }
    return false;
}

}  // namespace Pellix
