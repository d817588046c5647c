/*
 * Proxy model that filters rows by the standard filter regexp and sorts case-insensitively. The
 * filter either keeps matching rows or drops them. SetFilterMode chooses between the two modes,
 * and any other value turns filtering off. filterAcceptsRow tests either the key column through
 * the shared AcceptsByKeyColumn or every column of the row.
 */
#include "pellix/itemviews/CSortFilterModel.h"

#include "ContainsText.h"

namespace Pellix {

CSortFilterModel::CSortFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

CSortFilterModel::~CSortFilterModel() = default;

void CSortFilterModel::SetFilterMode(int mode)
{
    // Any value other than the two modes sets accept-all and leaves the stored mode unchanged, so
    // a later valid call replaces it.
    m_bAcceptAll = mode != IncludeMatched && mode != ExcludeMatched;
    if (!m_bAcceptAll) {
        m_eFilterMode = static_cast<FilterMode>(mode);
    }
}

bool CSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QRegExp expression = filterRegExp();
    // A disabled filter or an empty pattern keeps every row before any cell is read.
    if (m_bAcceptAll || expression.isEmpty()) {
        return true;
    }
    const QAbstractItemModel* source = sourceModel();
    const int role = filterRole();
    if (filterKeyColumn() != -1) {
        return AcceptsByKeyColumn(source->index(sourceRow, filterKeyColumn(), sourceParent), role, expression,
                                  m_eFilterMode);
    }
    const int columns = source->columnCount(sourceParent);
    bool anyData = false;
    // This first pass only asks whether any column has data under the filter role, and it stops at
    // the first valid value.
    for (int column = 0; column < columns && !anyData; ++column) {
        anyData = source->index(sourceRow, column, sourceParent).data(role).isValid();
    }
    if (anyData) {
        // The first matching column decides: include keeps the row, exclude drops it.
        for (int column = 0; column < columns; ++column) {
            if (!ContainsText(expression, source->index(sourceRow, column, sourceParent).data(role))) {
                continue;
            }
            if (m_eFilterMode == IncludeMatched) {
                return true;
            }
            if (m_eFilterMode == ExcludeMatched) {
                return false;
            }
        }
    }
    // No match, or no data at all: only an include filter drops the row.
    return m_eFilterMode != IncludeMatched;
}

}  // namespace Pellix
