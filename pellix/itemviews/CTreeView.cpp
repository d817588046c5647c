/*
 * Tree view that can keep column-0 check boxes consistent between parents and children while
 * auto-change is on. When an item's data changes, its checked or unchecked state is pushed down to
 * its children, and its parent is reconciled from the parent's children. Row insertions and
 * removals recompute the parent they happened under. StateFromChildren derives the tri-state
 * value, and WriteState skips writes that change nothing. UpdateChildCheckState falls back to
 * recomputing the parent when a child refuses the new state.
 */
#include "pellix/itemviews/CTreeView.h"

#include "pellix/itemviews/CMoreRightPixmapDelegate.h"

namespace Pellix {

namespace {

// Reads CheckStateRole as an int. Missing data reads as 0, which equals Qt::Unchecked.
int CheckStateOf(const QModelIndex& index) { return int(index.data(Qt::CheckStateRole).toUInt()); }

}  // namespace

CTreeView::CTreeView(QWidget* parent) : CAbstractItemView(parent)
{
    ShowGridLine(false);
    setItemDelegate(new CMoreRightPixmapDelegate(this));
}

CTreeView::~CTreeView() = default;

void CTreeView::setModel(QAbstractItemModel* newModel)
{
    if (QAbstractItemModel* old = model()) {
        // Drops this view's connections to the old model's row signals, so the lambdas below never
        // fire for a model that is no longer shown.
        disconnect(old, &QAbstractItemModel::rowsInserted, this, nullptr);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, nullptr);
    }
    CAbstractItemView::setModel(newModel);
    if (newModel) {
        connect(newModel, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int, int) { OnUpdateCheckState(parent); });
        connect(newModel, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int, int) { OnUpdateCheckState(parent); });
    }
}

void CTreeView::SetAutoChangeCheckbox(bool autoChange) { m_bAutoChangeCheckbox = autoChange; }

void CTreeView::ExpandAll(const QModelIndex& index)
{
    QAbstractItemModel* m = model();
    if (!m) {
        return;
    }
    expand(index);
    // Recurses over the column-0 children, so every descendant is expanded, depth first.
    for (int r = 0; r < m->rowCount(index); ++r) {
        ExpandAll(m->index(r, 0, index));
    }
}

void CTreeView::CollapseAll(const QModelIndex& index)
{
    QAbstractItemModel* m = model();
    if (!m) {
        return;
    }
    collapse(index);
    for (int r = 0; r < m->rowCount(index); ++r) {
        CollapseAll(m->index(r, 0, index));
    }
}

bool CTreeView::GetExpandState(ExpandState& state, const QModelIndex& index) const
{
    QAbstractItemModel* m = model();
    // Nodes without children have no state and return false, so the caller's loop skips them.
    if (!m || m->rowCount(index) == 0) {
        return false;
    }
    // Starts from the node's own state. For example, a collapsed node with one expanded child ends
    // with both flags false, which means PartiallyExpanded.
    bool allExpanded = isExpanded(index);
    bool allCollapsed = !allExpanded;
    // The loop stops early once both flags are false, because the result can only be
    // PartiallyExpanded.
    for (int r = 0; r < m->rowCount(index) && (allExpanded || allCollapsed); ++r) {
        ExpandState child = Collapsed;
        if (!GetExpandState(child, m->index(r, 0, index))) {
            continue;
        }
        if (child == Collapsed) {
            allExpanded = false;
        } else if (child == PartiallyExpanded) {
            allExpanded = false;
            allCollapsed = false;
        } else {
            allCollapsed = false;
        }
    }
    state = allCollapsed ? Collapsed : (allExpanded ? Expanded : PartiallyExpanded);
    return true;
}

int CTreeView::StateFromChildren(const QModelIndex& parent) const
{
    QAbstractItemModel* m = model();
    bool anyChecked = false;
    bool anyUnchecked = false;
    bool anyPartial = false;
    // With no children, all flags stay false and the result is Unchecked. Both callers check
    // model() before reaching this point.
    for (int r = 0; r < m->rowCount(parent); ++r) {
        switch (CheckStateOf(m->index(r, 0, parent))) {
        case Qt::Checked:
            anyChecked = true;
            break;
        case Qt::PartiallyChecked:
            anyPartial = true;
            break;
        default:
            anyUnchecked = true;
            break;
        }
    }
    // A partially checked child leaves its parent partially checked too.
    if (anyPartial || (anyChecked && anyUnchecked)) {
        return Qt::PartiallyChecked;
    }
    return anyChecked ? Qt::Checked : Qt::Unchecked;
}

bool CTreeView::WriteState(const QModelIndex& index, int state)
{
    // Writing an unchanged state would only notify again.
    if (CheckStateOf(index) == state && index.data(Qt::CheckStateRole).isValid()) {
        return true;
    }
    // Returns whether the model accepted the new state.
    return model()->setData(index, state, Qt::CheckStateRole);
}

void CTreeView::OnUpdateCheckState(const QModelIndex& miIndex)
{
    // Only items that already carry check-state data are updated, so rows without a checkbox never
    // gain one.
    if (!m_bAutoChangeCheckbox || !model() || !miIndex.data(Qt::CheckStateRole).isValid()) {
        return;
    }
    WriteState(miIndex, StateFromChildren(miIndex));
}

void CTreeView::UpdateChildCheckState(const QModelIndex& index)
{
    if (!m_bAutoChangeCheckbox || !index.data(Qt::CheckStateRole).isValid()) {
        return;
    }
    const int state = CheckStateOf(index);
    // A partially checked item gives no single state to copy, so its children are left alone.
    if (state == Qt::PartiallyChecked) {
        return;
    }
    QAbstractItemModel* m = model();
    bool refused = false;
    for (int r = 0; r < m->rowCount(index); ++r) {
        // Keeps going after a refusal, so the remaining children still receive the state.
        if (!WriteState(m->index(r, 0, index), state)) {
            refused = true;
        }
    }
    if (refused) {
        // The item is recomputed from what its children actually hold. For example, a Checked item
        // whose one child stays Unchecked becomes PartiallyChecked.
        OnUpdateCheckState(index);
    }
}

void CTreeView::dataChanged(const QModelIndex& miTopLeft, const QModelIndex& miBottomRight)
{
    // Only the top-left cell is examined, and only in column 0.
    if (m_bAutoChangeCheckbox && model() && miTopLeft.isValid() && miTopLeft.column() == 0 &&
        miTopLeft.data(Qt::CheckStateRole).isValid()) {
        // The item's state is pushed down to its children before the parent is reconciled.
        UpdateChildCheckState(miTopLeft);
        const int state = CheckStateOf(miTopLeft);
        const QModelIndex parent = miTopLeft.parent();
        if (parent.isValid() && parent.data(Qt::CheckStateRole).isValid()) {
            const int parentState = CheckStateOf(parent);
            // Checked or Unchecked recomputes the parent only when the parent differs. For
            // example, a child turning Checked beside an Unchecked sibling makes the parent
            // PartiallyChecked.
            if (state == Qt::Checked && parentState != Qt::Checked) {
                WriteState(parent, StateFromChildren(parent));
            } else if (state == Qt::Unchecked && parentState != Qt::Unchecked) {
                WriteState(parent, StateFromChildren(parent));
            } else if (state == Qt::PartiallyChecked) {
                // A partial child makes the parent partial directly, without scanning its
                // siblings.
                WriteState(parent, Qt::PartiallyChecked);
            }
        }
    }
    CAbstractItemView::dataChanged(miTopLeft, miBottomRight);
}

}  // namespace Pellix
