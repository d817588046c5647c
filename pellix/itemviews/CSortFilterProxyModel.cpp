/*
 * Proxy filter with an optional page gate followed by one of two row tests. With the page role on
 * and a key set, only rows whose first column's WhatsThisRole text equals the key survive.
 * SetCoustomFilter then chooses per-column text groups, a regexp searched across the row, or no
 * test. Which columns are tested comes from SetColumnNum when it is non-negative, otherwise from
 * the source's column count.
 */
#include "pellix/itemviews/CSortFilterProxyModel.h"

namespace Pellix {

CSortFilterProxyModel::CSortFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

CSortFilterProxyModel::~CSortFilterProxyModel() = default;

void CSortFilterProxyModel::SetPageRole(bool on, const QString& key)
{
    m_bPageRole = on;
    // An empty key leaves the previous key in place, so toggling the flag off and on keeps the
    // same page.
    if (!key.isEmpty()) {
        m_strPageKey = key;
    }
}

void CSortFilterProxyModel::SetColumnNum(int count) { m_iColumnNum = count; }

void CSortFilterProxyModel::SetCoustomFilter(FilterMode mode, const QRegExp& expression)
{
    m_eFilterMode = mode;
    // The expression is stored only for FilterByRegExp; other modes leave the earlier one
    // untouched.
    if (mode == FilterByRegExp) {
        m_regExp = expression;
    }
}

void CSortFilterProxyModel::SetTextGroups(const QList<QStringList>& groups) { m_listTextGroups = groups; }

void CSortFilterProxyModel::SetSkipColumns(const QList<bool>& skip) { m_listSkipColumns = skip; }

int CSortFilterProxyModel::TestedColumnCount(const QModelIndex& sourceParent) const
{
    // A negative count means every source column. A count of 0 tests none, so the text-group test
    // keeps every row and the regexp test drops every row.
    return m_iColumnNum >= 0 ? m_iColumnNum : sourceModel()->columnCount(sourceParent);
}

bool CSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (m_bPageRole && !m_strPageKey.isEmpty()) {
        // Equality, not containment: Page002 must not take the rows of Page0020.
        const QModelIndex first = source->index(sourceRow, 0, sourceParent);
        // A row with no WhatsThisRole text reads as an empty string and never equals the non-empty
        // key.
        if (first.data(Qt::WhatsThisRole).toString() != m_strPageKey) {
            return false;
        }
    }
    const int columns = TestedColumnCount(sourceParent);
    switch (m_eFilterMode) {
    case FilterByTextGroup:
        return AcceptsByTextGroup(sourceRow, sourceParent, columns);
    case FilterByRegExp:
        return AcceptsByRegExp(sourceRow, sourceParent, columns);
    default:
        return true;
    }
}

bool CSortFilterProxyModel::AcceptsByTextGroup(int sourceRow, const QModelIndex& sourceParent, int columns) const
{
    const QAbstractItemModel* source = sourceModel();
    // Empty cells are compared as the translated "(Blank)" label, so a group can select blank
    // cells by listing that label.
    const QString blank = tr("(Blank)");
    for (int column = 0; column < columns; ++column) {
        // A column without a group or a skip flag is not tested.
        if (column >= m_listTextGroups.size() || column >= m_listSkipColumns.size() || m_listSkipColumns.at(column)) {
            continue;
        }
        const QStringList& group = m_listTextGroups.at(column);
        QString text = source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
        if (text.isEmpty()) {
            text = blank;
        }
        // Column 0's group is one string of every accepted value.
        const bool passes =
            column == 0 ? (group.isEmpty() || group.first().contains(text)) : group.contains(text, Qt::CaseInsensitive);
        // Every tested column must pass. Column 0 uses case-sensitive substring search in its
        // single string, and an empty group passes anything: with {"Red;Blue"}, the text "Blu"
        // passes. Other columns need a case-insensitive whole-entry match, so an empty group there
        // rejects the row.
        if (!passes) {
            return false;
        }
    }
    return true;
}

bool CSortFilterProxyModel::AcceptsByRegExp(int sourceRow, const QModelIndex& sourceParent, int columns) const
{
    const QAbstractItemModel* source = sourceModel();
    for (int column = 0; column < columns; ++column) {
        const QString text = source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
        // indexIn finds the pattern anywhere in the text; the first column that matches keeps the
        // row, and no match in any column drops it.
        if (m_regExp.indexIn(text) != -1) {
            return true;
        }
    }
    return false;
}

}  // namespace Pellix
