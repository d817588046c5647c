/*
 * Gives an accordion-style tool box where each item is a header button stacked above its widget in
 * a vertical layout, which replaces the base class's layout. The item list and layout are kept in
 * CCustomToolBoxPrivate. This class checks indexes through Item() and passes header clicks and
 * widget destruction on to it. Expanding shows the widget, marks its header selected and emits
 * SignalExpandOrCollapse. A header click only emits SignalClickedItem; expanding is done through
 * the SetExpandOrCollapse methods. Inserting or removing in the middle shifts the indexes of later
 * items.
 */
#include "pellix/dialogs/CCustomToolBox.h"

#include "CCustomToolBoxPrivate.h"
#include "CToolBoxButton.h"

#include <QEvent>
#include <QVBoxLayout>

namespace Pellix {

CCustomToolBox::CCustomToolBox(QWidget* parent) : CToolBox(parent), m_pPrivate(new CCustomToolBoxPrivate(this))
{
    // The base tool box's own layout and item functions are not used.
    delete layout();
    // A widget takes a new layout only when it has none, which is why the old one is deleted
    // first.
    m_pPrivate->m_pLayout = new QVBoxLayout(this);
    m_pPrivate->m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pPrivate->m_pLayout->setSpacing(0);
    setBackgroundRole(QPalette::Button);
}

CCustomToolBox::~CCustomToolBox()
{
    // Items' widgets die with the tool box; they must not call back into it.
    for (const auto& item : qAsConst(m_pPrivate->m_listItems)) {
        disconnect(item.pWidget, &QObject::destroyed, this, &CCustomToolBox::OnWidgetDestroyed);
    }
}

// An index of -1 means append at the end.
int CCustomToolBox::AddItem(QWidget* widget, const QString& text) { return InsertItem(-1, widget, QIcon(), text); }

int CCustomToolBox::AddItem(QWidget* widget, const QIcon& icon, const QString& text)
{
    return InsertItem(-1, widget, icon, text);
}

int CCustomToolBox::InsertItem(int index, QWidget* widget, const QString& text)
{
    return InsertItem(index, widget, QIcon(), text);
}

int CCustomToolBox::InsertItem(int index, QWidget* widget, const QIcon& icon, const QString& text)
{
    if (!widget) {
        return -1;
    }
    CCustomToolBoxPrivate* d = m_pPrivate.data();
    // If the widget is deleted elsewhere, its item and header are removed automatically.
    connect(widget, &QObject::destroyed, this, &CCustomToolBox::OnWidgetDestroyed);
    // New items start collapsed: the widget is hidden until SetExpandOrCollapse shows it.
    widget->hide();

    CCustomToolBoxPrivate::ToolBoxItem item;
    item.pWidget = widget;
    item.pButton = new CToolBoxButton(this);
    item.pButton->setObjectName(QStringLiteral("qzj_CustomToolBox_toolboxbutton"));
    connect(item.pButton, &QAbstractButton::clicked, this, &CCustomToolBox::OnButtonClicked);
    item.pButton->setText(text);
    item.pButton->setIcon(icon);

    // Any out-of-range index appends. With 3 items, InsertItem(7, ...) returns 3. Appending just
    // adds to the current layout, while a middle insert rebuilds the whole layout in list order.
    if (index < 0 || index >= d->m_listItems.size()) {
        index = d->m_listItems.size();
        d->m_listItems.append(item);
        d->m_pLayout->addWidget(item.pButton);
        d->m_pLayout->addWidget(widget);
    } else {
        d->m_listItems.insert(index, item);
        d->Relayout();
    }
    item.pButton->show();
    d->UpdateTabs();
    // The index reported is the final position, after any clamping.
    itemInserted(index);
    return index;
}

void CCustomToolBox::RemoveItem(int index)
{
    // An invalid index gives no widget, so nothing happens.
    QWidget* widget = GetWidget(index);
    if (!widget) {
        return;
    }
    disconnect(widget, &QObject::destroyed, this, &CCustomToolBox::OnWidgetDestroyed);
    widget->setParent(this);
    // This reuses the destruction path to delete the header and drop the entry. The widget itself
    // is not deleted and stays a child of the tool box.
    m_pPrivate->OnWidgetDestroyed(widget);
    itemRemoved(index);
}

void CCustomToolBox::SetItemEnabled(int index, bool enabled)
{
    if (const auto* item = m_pPrivate->Item(index)) {
        item->pButton->setEnabled(enabled);
        item->pWidget->setEnabled(enabled);
    }
}

bool CCustomToolBox::IsItemEnabled(int index) const
{
    const auto* item = m_pPrivate->Item(index);
    return item && item->pButton->isEnabled();
}

void CCustomToolBox::SetItemVisible(int index, bool visible)
{
    if (const auto* item = m_pPrivate->Item(index)) {
        item->pButton->setVisible(visible);
        // The widget is shown only if the item is visible and also expanded, so hiding and showing
        // an item keeps its collapsed state.
        item->pWidget->setVisible(visible && item->pButton->IsSelected());
    }
}

bool CCustomToolBox::IsItemVisible(int index) const
{
    const auto* item = m_pPrivate->Item(index);
    // Visibility is checked relative to the tool box, so the answer does not depend on whether the
    // tool box itself is shown.
    return item && item->pButton->isVisibleTo(const_cast<CCustomToolBox*>(this));
}

void CCustomToolBox::SetItemTitleVisible(int index, bool visible)
{
    if (const auto* item = m_pPrivate->Item(index)) {
        // Only the header changes; the widget keeps its own visibility.
        item->pButton->setVisible(visible);
    }
}

void CCustomToolBox::SetItemText(int index, const QString& text)
{
    if (const auto* item = m_pPrivate->Item(index)) {
        item->pButton->setText(text);
    }
}

QString CCustomToolBox::GetItemText(int index) const
{
    const auto* item = m_pPrivate->Item(index);
    return item ? item->pButton->text() : QString();
}

void CCustomToolBox::SetItemIcon(int index, const QIcon& icon)
{
    if (const auto* item = m_pPrivate->Item(index)) {
        item->pButton->setIcon(icon);
    }
}

QIcon CCustomToolBox::GetItemIcon(int index) const
{
    const auto* item = m_pPrivate->Item(index);
    return item ? item->pButton->icon() : QIcon();
}

void CCustomToolBox::SetItemToolTip(int index, const QString& toolTip)
{
    if (const auto* item = m_pPrivate->Item(index)) {
        item->pButton->setToolTip(toolTip);
    }
}

QString CCustomToolBox::GetItemToolTip(int index) const
{
    const auto* item = m_pPrivate->Item(index);
    return item ? item->pButton->toolTip() : QString();
}

QWidget* CCustomToolBox::GetWidget(int index) const
{
    const auto* item = m_pPrivate->Item(index);
    return item ? item->pWidget : nullptr;
}

int CCustomToolBox::IndexOf(QWidget* widget) const
{
    if (!widget) {
        return -1;
    }
    const auto& items = m_pPrivate->m_listItems;
    // Linear search; the first match is returned.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).pWidget == widget) {
            return i;
        }
    }
    return -1;
}

int CCustomToolBox::GetItemCount() const { return m_pPrivate->m_listItems.size(); }

void CCustomToolBox::SetExpandOrCollapseIndex(int index, bool expand)
{
    const auto* item = m_pPrivate->Item(index);
    // If the item is already in the requested state, nothing changes and no signal is sent.
    if (!item || item->pButton->IsSelected() == expand) {
        return;
    }
    item->pWidget->setVisible(expand);
    item->pButton->SetSelected(expand);
    m_pPrivate->UpdateTabs();
    emit SignalExpandOrCollapse(index, expand);
}

void CCustomToolBox::SetExpandOrCollapseWidget(QWidget* widget, bool expand)
{
    const int index = IndexOf(widget);
    if (index < 0) {
        qWarning("CCustomToolBox::SetExpandOrCollapseWidget: widget not contained in tool box");
        return;
    }
    SetExpandOrCollapseIndex(index, expand);
}

bool CCustomToolBox::IsExpanded(int index) const
{
    const auto* item = m_pPrivate->Item(index);
    return item && item->pButton->IsSelected();
}

void CCustomToolBox::changeEvent(QEvent* event)
{
    // A style change may reset the headers' background roles, so they are set again.
    if (event->type() == QEvent::StyleChange) {
        m_pPrivate->UpdateTabs();
    }
    QFrame::changeEvent(event);
}

// sender() tells the private part which header was clicked.
void CCustomToolBox::OnButtonClicked() { m_pPrivate->OnButtonClicked(sender()); }

void CCustomToolBox::OnWidgetDestroyed(QObject* object) { m_pPrivate->OnWidgetDestroyed(object); }

}  // namespace Pellix
