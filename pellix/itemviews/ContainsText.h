#pragma once

// Row tests shared by the include/exclude filters.
#include <QModelIndex>
#include <QRegExp>
#include <QVariant>

namespace Pellix {

inline bool ContainsText(const QRegExp& expression, const QVariant& value)
{
    return expression.indexIn(value.toString()) != -1;
}

// One key column: a cell without data for the role lets the row through.
// Mode 0 includes matches, mode 1 excludes them, any other mode passes.
inline bool AcceptsByKeyColumn(const QModelIndex& cell, int role, const QRegExp& expression, int mode)
{
    const QVariant value = cell.isValid() ? cell.data(role) : QVariant();
    if (!value.isValid()) {
        return true;
    }
    const bool found = ContainsText(expression, value);
    if (mode == 0) {
        return found;
    }
    if (mode == 1) {
        return !found;
    }
    return true;
}

}  // namespace Pellix
