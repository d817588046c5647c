/*
 * Tree node behind the item model. Each item owns its children and keeps, for each column, a list
 * of role/value pairs. EditRole is stored as DisplayRole, so both roles share one value. SetData
 * grows columns on demand and starts each new column with a grey foreground; column inserts and
 * removals recurse into children. Flags live in ItemFlagsRole and fall back to defaults when
 * unset, and the remaining setters are thin wrappers over SetData and data.
 */
#include "pellix/itemviews/CTreeViewItem.h"

#include "pellix/itemviews/CItemDataRole.h"

namespace Pellix {

namespace {
// For example, EditRole maps to DisplayRole; every other role maps to itself.
int StoredRole(int role) { return role == Qt::EditRole ? int(Qt::DisplayRole) : role; }
}  // namespace

CTreeViewItem::CTreeViewItem(CTreeViewItem* parent) : m_pParentItem(parent) {}

// Deleting an item deletes its whole subtree.
CTreeViewItem::~CTreeViewItem() { qDeleteAll(m_listChildItems); }

CTreeViewItem* CTreeViewItem::Child(int row)
{
    return row >= 0 && row < m_listChildItems.size() ? m_listChildItems.at(row) : nullptr;
}

int CTreeViewItem::ChildCount() const { return m_listChildItems.size(); }

int CTreeViewItem::ChildNumber() const
{
    // Returns the position in the parent's list, with linear search. An item without a parent
    // gives 0, and one the parent doesn't list gives -1.
    return m_pParentItem ? m_pParentItem->m_listChildItems.indexOf(const_cast<CTreeViewItem*>(this)) : 0;
}

int CTreeViewItem::ColumnCount() const { return int(m_vecItemData.size()); }

CTreeViewItem* CTreeViewItem::parent() const { return m_pParentItem; }

void CTreeViewItem::SetParent(CTreeViewItem* parent) { m_pParentItem = parent; }

QVariant CTreeViewItem::data(int column, int role) const
{
    if (column < 0 || column >= ColumnCount()) {
        return QVariant();
    }
    const int r = StoredRole(role);
    // Linear search over the column's pairs. SetData keeps each role once per column.
    for (const auto& pair : m_vecItemData[size_t(column)]) {
        if (pair.first == r) {
            return pair.second;
        }
    }
    return QVariant();
}

bool CTreeViewItem::SetData(int column, int role, const QVariant& value)
{
    if (column < 0) {
        return false;
    }
    const int r = StoredRole(role);
    // Pads columns up to column, each seeded with a grey ForegroundRole. Setting column 2 on an
    // item with no columns creates three columns.
    while (ColumnCount() <= column) {
        m_vecItemData.push_back(Column{qMakePair(int(Qt::ForegroundRole), QVariant(QColor(102, 102, 102, 255)))});
    }
    Column& list = m_vecItemData[size_t(column)];
    for (auto& pair : list) {
        if (pair.first == r) {
            // Assigns only when the value differs, yet reports true either way, so callers cannot
            // tell whether anything changed.
            if (!(pair.second == value)) {
                pair.second = value;
            }
            return true;
        }
    }
    list.append(qMakePair(r, value));
    return true;
}

// New children start with no columns and gain them later through SetData.
bool CTreeViewItem::InsertChildren(int position, int count, int /*columns*/)
{
    if (position < 0 || position > m_listChildItems.size() || count < 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        m_listChildItems.insert(position, new CTreeViewItem(this));
    }
    return true;
}

bool CTreeViewItem::InsertChild(int position, CTreeViewItem* item)
{
    // The item is not reparented here; the caller must call SetParent first.
    if (position < 0 || position > m_listChildItems.size() || !item) {
        return false;
    }
    m_listChildItems.insert(position, item);
    return true;
}

bool CTreeViewItem::InsertChilds(int position, const QList<CTreeViewItem*>& items)
{
    // The whole list is checked before any insert, so a null entry leaves the children untouched.
    if (position < 0 || position > m_listChildItems.size() || items.contains(nullptr)) {
        return false;
    }
    for (int i = 0; i < items.size(); ++i) {
        // Items keep their order at consecutive positions: [a, b] inserted at 1 land at 1 and 2.
        items[i]->SetParent(this);
        m_listChildItems.insert(position + i, items[i]);
    }
    return true;
}

bool CTreeViewItem::InsertColumns(int position, int count)
{
    // position may equal ColumnCount, which appends.
    if (count < 1 || position < 0 || position > ColumnCount()) {
        return false;
    }
    // Inserted columns are empty; unlike SetData's padding, they get no default foreground.
    m_vecItemData.insert(m_vecItemData.begin() + position, size_t(count), Column());
    for (CTreeViewItem* child : qAsConst(m_listChildItems)) {
        // A child without columns at the position has no data to shift.
        if (position <= child->ColumnCount()) {
            child->InsertColumns(position, count);
        }
    }
    return true;
}

bool CTreeViewItem::RemoveChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > m_listChildItems.size()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // takeAt at the same position removes consecutive items, and each delete frees a whole
        // subtree.
        delete m_listChildItems.takeAt(position);
    }
    return true;
}

bool CTreeViewItem::RemoveColumns(int position, int count)
{
    if (position < 0 || count < 1) {
        return false;
    }
    if (position < ColumnCount()) {
        // Removal is clipped to existing columns. For example, position 4 with count 3 on 5
        // columns removes only column 4.
        const int end = qMin(position + count, ColumnCount());
        m_vecItemData.erase(m_vecItemData.begin() + position, m_vecItemData.begin() + end);
    }
    for (CTreeViewItem* child : qAsConst(m_listChildItems)) {
        // Children are visited even when this item has fewer columns than position.
        child->RemoveColumns(position, count);
    }
    return true;
}

Qt::ItemFlags CTreeViewItem::DefaultFlags()
{
    // The defaults do not include ItemIsEditable, so unset items cannot be edited.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable;
}

Qt::ItemFlags CTreeViewItem::GetFlags(int column) const
{
    const QVariant v = data(column, ItemFlagsRole);
    return v.isValid() ? Qt::ItemFlags(v.toInt()) : DefaultFlags();
}

void CTreeViewItem::SetFlags(int column, Qt::ItemFlags flags) { SetData(column, ItemFlagsRole, int(flags)); }

void CTreeViewItem::ChangeFlags(int column, bool on, Qt::ItemFlags flags)
{
    // Read-modify-write: the current or default flags are changed only by the given bits, then
    // stored again.
    Qt::ItemFlags current = GetFlags(column);
    if (on) {
        current |= flags;
    } else {
        current &= ~flags;
    }
    SetFlags(column, current);
}

void CTreeViewItem::SetEnabled(int column, bool enabled) { ChangeFlags(column, enabled, Qt::ItemIsEnabled); }

void CTreeViewItem::SetText(int column, const QString& text) { SetData(column, Qt::DisplayRole, text); }
void CTreeViewItem::SetIcon(int column, const QIcon& icon) { SetData(column, Qt::DecorationRole, icon); }
void CTreeViewItem::SetToolTip(int column, const QString& text) { SetData(column, Qt::ToolTipRole, text); }
void CTreeViewItem::SetStatusTip(int column, const QString& text) { SetData(column, Qt::StatusTipRole, text); }
void CTreeViewItem::SetWhatsThis(int column, const QString& text) { SetData(column, Qt::WhatsThisRole, text); }
QFont CTreeViewItem::font(int column) const { return qvariant_cast<QFont>(data(column, Qt::FontRole)); }
void CTreeViewItem::SetTextAlignment(int column, int alignment) { SetData(column, Qt::TextAlignmentRole, alignment); }
int CTreeViewItem::TextAlignment(int column) const { return data(column, Qt::TextAlignmentRole).toInt(); }
void CTreeViewItem::SetBackground(int column, const QBrush& brush) { SetData(column, Qt::BackgroundRole, brush); }
void CTreeViewItem::SetBackgroundColor(int column, const QColor& color) { SetData(column, Qt::BackgroundRole, color); }
QBrush CTreeViewItem::Background(int column) const { return qvariant_cast<QBrush>(data(column, Qt::BackgroundRole)); }
QColor CTreeViewItem::BackgroundColor(int column) const
{
    return qvariant_cast<QColor>(data(column, Qt::BackgroundRole));
}
void CTreeViewItem::SetForeground(int column, const QBrush& brush) { SetData(column, Qt::ForegroundRole, brush); }
void CTreeViewItem::SetTextColor(int column, const QColor& color) { SetData(column, Qt::ForegroundRole, color); }
QBrush CTreeViewItem::Foreground(int column) const { return qvariant_cast<QBrush>(data(column, Qt::ForegroundRole)); }
QColor CTreeViewItem::TextColor(int column) const { return qvariant_cast<QColor>(data(column, Qt::ForegroundRole)); }
void CTreeViewItem::SetCheckBoxState(int column, Qt::CheckState state)
{
    SetData(column, Qt::CheckStateRole, int(state));
}
void CTreeViewItem::SetCheckBoxState(int column, bool checked)
{
    SetCheckBoxState(column, checked ? Qt::Checked : Qt::Unchecked);
}
Qt::CheckState CTreeViewItem::checkState(int column) const
{
    // Missing data gives 0, which reads as Qt::Unchecked.
    return Qt::CheckState(data(column, Qt::CheckStateRole).toInt());
}

}  // namespace Pellix
