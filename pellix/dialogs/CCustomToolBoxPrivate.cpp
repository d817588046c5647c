/*
 * Holds the tool box's ordered item list and its layout, and does the list work the public class
 * passes on. It handles bounds-checked lookup, click reporting, and removing an item when its
 * widget goes away. It also rebuilds the layout after a middle insertion and keeps header
 * backgrounds in step.
 */
#include "CCustomToolBoxPrivate.h"

#include "CToolBoxButton.h"
#include "pellix/dialogs/CCustomToolBox.h"

#include <QVBoxLayout>

namespace Pellix {

CCustomToolBoxPrivate::CCustomToolBoxPrivate(CCustomToolBox* toolBox) : m_pToolBox(toolBox) {}

const CCustomToolBoxPrivate::ToolBoxItem* CCustomToolBoxPrivate::Item(int index) const
{
    // The returned pointer points into the list and is only valid until the next insert or
    // removal.
    return index >= 0 && index < m_listItems.size() ? &m_listItems.at(index) : nullptr;
}

void CCustomToolBoxPrivate::OnButtonClicked(QObject* sender)
{
    for (const ToolBoxItem& item : qAsConst(m_listItems)) {
        if (item.pButton == sender) {
            // The index is looked up again by widget, which gives this loop's position.
            const int index = m_pToolBox->IndexOf(item.pWidget);
            const bool expanded = item.pButton->IsSelected();
            emit m_pToolBox->SignalClickedItem(index);
            // expanded is the header's selected state at the moment of the click.
            emit m_pToolBox->SignalClickedItem(index, expanded);
            return;
        }
    }
}

void CCustomToolBoxPrivate::OnWidgetDestroyed(QObject* object)
{
    // Only pointers are compared: the widget may be half destroyed already.
    for (int i = 0; i < m_listItems.size(); ++i) {
        if (static_cast<QObject*>(m_listItems.at(i).pWidget) != object) {
            continue;
        }
        // The item is copied first because removeAll changes the list the reference would point
        // into.
        const ToolBoxItem item = m_listItems.at(i);
        if (m_pLayout) {
            m_pLayout->removeWidget(item.pWidget);
            m_pLayout->removeWidget(item.pButton);
        }
        // Only the header is deleted here; the widget is never deleted by this code.
        delete item.pButton;
        m_listItems.removeAll(item);
        return;
    }
}

void CCustomToolBoxPrivate::Relayout()
{
    // Deleting a layout does not delete its widgets. The new layout adds them back in list order,
    // each header just above its widget.
    delete m_pLayout;
    m_pLayout = new QVBoxLayout(m_pToolBox);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    for (const ToolBoxItem& item : qAsConst(m_listItems)) {
        m_pLayout->addWidget(item.pButton);
        m_pLayout->addWidget(item.pWidget);
    }
}

void CCustomToolBoxPrivate::UpdateTabs()
{
    for (const ToolBoxItem& item : qAsConst(m_listItems)) {
        // Only headers whose role differs are changed, which avoids needless repaints.
        if (item.pButton->backgroundRole() != QPalette::Window) {
            item.pButton->setBackgroundRole(QPalette::Window);
            item.pButton->update();
        }
    }
}

}  // namespace Pellix
