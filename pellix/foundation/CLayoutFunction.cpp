/*
 * Static helpers that search, detach and clear the items of a QLayout, each doing nothing for a
 * null layout.
 */
#include "pellix/foundation/CLayoutFunction.h"

#include <QLayout>

namespace Pellix {

int CLayoutFunction::IndexOfItem(const QLayout* layout, QLayoutItem* item)
{
    if (!layout) {
        return -1;
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->itemAt(i) == item) {
            return i;
        }
    }
    return -1;
}

QLayoutItem* CLayoutFunction::TakeItem(QLayout* layout, const QWidget* widget)
{
    if (!layout) {
        return nullptr;
    }
    // The first item whose widget matches is removed and handed to the caller; a null widget
    // matches the first item that holds no widget.
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->itemAt(i)->widget() == widget) {
            return layout->takeAt(i);
        }
    }
    return nullptr;
}

void CLayoutFunction::RemoveAllItem(QLayout* layout)
{
    if (!layout) {
        return;
    }
    // Deletes every layout item; deleting a widget item leaves its widget alive.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item;
    }
}

}  // namespace Pellix
