/*
 * Item model built on CStandardItem that can redirect a read to another column and role through
 * GetMapping. It colours cells whose display text matches keywords stored on the first horizontal
 * header. It signals every value cleared with an invalid QVariant, and it stores header widths as
 * doubles.
 */
#include "pellix/itemviews/CStandardItemModel.h"

#include "KeywordHighlight.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CStandardItem.h"

namespace Pellix {

CStandardItemModel::CStandardItemModel(QObject* parent) : QStandardItemModel(parent)
{
    // The model owns the prototype, and the items it creates itself are clones of it, so they are
    // CStandardItems.
    setItemPrototype(new CStandardItem());
}

CStandardItemModel::~CStandardItemModel() = default;

QVariant CStandardItemModel::data(const QModelIndex& index, int role) const
{
    QModelIndex target = index;
    int targetColumn = index.column();
    int targetRole = role;
    // Only a successful mapping changes the column and role that are read; otherwise the cell
    // answers for itself.
    if (index.isValid() && GetMapping(index.column(), role, targetColumn, targetRole)) {
        target = index.sibling(index.row(), targetColumn);
    }
    if (role == Qt::ForegroundRole && index.isValid()) {
        // The keyword test uses the cell's own display text, not the mapped target's, and it wins
        // over any stored foreground.
        const QVariant keywords = headerData(0, Qt::Horizontal, HeaderFilterRole);
        if (keywords.isValid() &&
            MatchesKeyword(keywords, QStandardItemModel::data(index, Qt::DisplayRole).toString())) {
            return KeywordHighlightColor();
        }
    }
    return QStandardItemModel::data(target, targetRole);
}

bool CStandardItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const bool result = QStandardItemModel::setData(index, value, role);
    // Emitted after the write and regardless of its result, so listeners can drop what they keyed
    // on that role.
    if (!value.isValid()) {
        emit SignalRemoveKeyRole(index, role);
    }
    return result;
}

bool CStandardItemModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    QVariant v = value;
    if (orientation == Qt::Horizontal && role == HeaderWidthRole) {
        // The width is stored as a double whatever type was passed, so an int 120 reads back as
        // 120.0.
        v = value.toDouble();
    }
    return QStandardItemModel::setHeaderData(section, orientation, v, role);
}

void CStandardItemModel::OnRemoveAllRows() { removeRows(0, rowCount()); }

}  // namespace Pellix
