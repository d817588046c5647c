/*
 * Combo box whose popup is a tree view inside a CFilterViewContainer, used to pick any node of a
 * hierarchical model. The tree's current index is the real choice. The combo holds at most one
 * item, rebuilt by ShowChosen to show that node's display text. A press in the popup closes it and
 * emits SignalPressed. A change of the tree's current index, whether from SetCurrentIndex or from
 * the user, emits the two current-changed signals.
 */
#include "pellix/foundation/CMultilevelComboBox.h"

#include "pellix/foundation/CFilterViewContainer.h"
#include "pellix/itemviews/CTreeView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace Pellix {

CMultilevelComboBox::CMultilevelComboBox(QWidget* parent) : CLocationComboBox(parent, false)
{
    setEditable(false);
    auto* tree = new CTreeView;
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* container = new CFilterViewContainer(tree, true, this, Qt::Popup);
    SetViewContainer(container);
    // Passes -1 as the width and 300 as the height of the popup view.
    SetViewSize(-1, 300);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(container, &CFilterViewContainer::SignalPressed, this, &CMultilevelComboBox::OnPressed);
}

CMultilevelComboBox::~CMultilevelComboBox() { ClearFilterText(); }

void CMultilevelComboBox::SetModel(QAbstractItemModel* model)
{
    auto* tree = qobject_cast<QTreeView*>(LocationView());
    if (!tree) {
        // Only a tree can show the nodes to choose from.
        return;
    }
    if (QItemSelectionModel* selection = tree->selectionModel()) {
        // SetLocationModel may give the tree a new selection model. The old connection is dropped
        // before the call and a fresh one made after it, so current-change signals are neither
        // lost nor doubled.
        disconnect(selection, &QItemSelectionModel::currentChanged, this, &CMultilevelComboBox::OnCurrentSelChanged);
    }
    SetLocationModel(model);
    if (model) {
        // Only the first top-level row is opened, so its children show when the popup first opens.
        tree->expand(model->index(0, 0));
    }
    if (QItemSelectionModel* selection = tree->selectionModel()) {
        connect(selection, &QItemSelectionModel::currentChanged, this, &CMultilevelComboBox::OnCurrentSelChanged);
    }
}

QModelIndex CMultilevelComboBox::GetCurrentIndex()
{
    QAbstractItemView* view = LocationView();
    return view ? view->currentIndex() : QModelIndex();
}

// The single item is rebuilt only when the text differs, which avoids needless changes of the
// combo's current text.
void CMultilevelComboBox::ShowChosen(const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (currentText() != text) {
        clear();
        addItem(text, QVariant());
    }
}

void CMultilevelComboBox::SetCurrentIndex(const QModelIndex& index)
{
    if (!index.isValid()) {
        clear();
        return;
    }
    QAbstractItemView* view = LocationView();
    if (!view) {
        return;
    }
    // The index is already current, so no currentChanged will fire, and the text is refreshed here
    // directly.
    if (index == view->currentIndex()) {
        ShowChosen(index);
        return;
    }
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        // Every ancestor is expanded so that the new current node can be seen in the tree.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
            tree->expand(parent);
        }
    }
    view->setCurrentIndex(index);
}

void CMultilevelComboBox::OnPressed(const QModelIndex& miIndex)
{
    if (!miIndex.isValid()) {
        return;
    }
    // A node with no kSelectableRole data counts as selectable. Only an explicit false ignores the
    // press and leaves the popup open.
    const QVariant selectable = miIndex.data(kSelectableRole);
    if (selectable.isValid() && !selectable.toBool()) {
        return;
    }
    hidePopup();
    ShowChosen(miIndex);
    emit SignalPressed(miIndex);
}

void CMultilevelComboBox::OnDataChanged(const QModelIndex& miTopLeft, const QModelIndex& /*miRightBottom*/)
{
    // Only the node shown in the combo matters, and only as the top-left cell of the changed
    // range. Item 0 is the single item that ShowChosen keeps.
    if (miTopLeft != GetCurrentIndex()) {
        return;
    }
    const QString text = miTopLeft.data(Qt::DisplayRole).toString();
    if (text != currentText()) {
        setItemText(0, text);
    }
}

void CMultilevelComboBox::OnCurrentSelChanged(const QModelIndex& miCurrent, const QModelIndex& miPrevious)
{
    if (miCurrent.isValid()) {
        ShowChosen(miCurrent);
    } else {
        clear();
    }
    emit SignalCurrentChanged(miCurrent, miPrevious);
    emit SignalCurrentIndexChanged(miCurrent);
}

}  // namespace Pellix
