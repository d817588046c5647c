/*
 * Adds a second regular-expression filter on top of CSortFilterModel's own. A row must first pass
 * the base filter and is then tested against the secondary pattern, using its own role, key column
 * and include or exclude mode. Setting the role, pattern or key column re-runs filtering through
 * invalidateFilter.
 */
#include "pellix/itemviews/CSecondarySortFilterModel.h"

#include "ContainsText.h"

namespace Pellix {

CSecondarySortFilterModel::CSecondarySortFilterModel(QObject* parent) : CSortFilterModel(parent) {}

CSecondarySortFilterModel::~CSecondarySortFilterModel() = default;

void CSecondarySortFilterModel::SetSecondaryFilterRole(int role)
{
    m_iSecondaryRole = role;
    invalidateFilter();
}

void CSecondarySortFilterModel::SetSecondaryFilterRegExp(const QString& pattern)
{
    m_regExpSecondary.setPatternSyntax(QRegExp::RegExp);
    m_regExpSecondary.setPattern(pattern);
    invalidateFilter();
}

void CSecondarySortFilterModel::SetSecondaryFilterKeyColumn(int column)
{
    m_iSecondaryColumn = column;
    invalidateFilter();
}

void CSecondarySortFilterModel::SetSecondaryFilterMode(CSortFilterModel::FilterMode mode) { m_eSecondaryMode = mode; }

bool CSecondarySortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!CSortFilterModel::filterAcceptsRow(sourceRow, sourceParent)) {
        return false;
    }
    // An empty secondary pattern adds no condition, so the base filter's verdict stands.
    if (m_regExpSecondary.isEmpty()) {
        return true;
    }
    const QAbstractItemModel* source = sourceModel();
    // With a key column set, the shared key-column test decides under the secondary role and mode.
    if (m_iSecondaryColumn != -1) {
        return AcceptsByKeyColumn(source->index(sourceRow, m_iSecondaryColumn, sourceParent), m_iSecondaryRole,
                                  m_regExpSecondary, m_eSecondaryMode);
    }
    // A source with no columns has nothing to test, so the row is dropped.
    if (source->columnCount(sourceParent) == 0) {
        return false;
    }
    // Without a key column only the first column is tested.
    const QVariant value = source->index(sourceRow, 0, sourceParent).data(m_iSecondaryRole);
    if (ContainsText(m_regExpSecondary, value)) {
        if (m_eSecondaryMode == IncludeMatched) {
            return true;
        }
        if (m_eSecondaryMode == ExcludeMatched) {
            return false;
        }
    }
    // Reached on no match, or on a match under a mode that is neither include nor exclude. Only an
    // include filter drops the row: with ExcludeMatched and no match, the result is true.
    return m_eSecondaryMode != IncludeMatched;
}

}  // namespace Pellix
