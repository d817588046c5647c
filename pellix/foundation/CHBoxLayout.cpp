/*
 * Left-to-right box layout with helpers that skip null input and insert widgets, items and spacers
 * in front of an existing widget.
 */
#include "pellix/foundation/CHBoxLayout.h"

#include <QSpacerItem>
#include <QWidget>

namespace Pellix {

CHBoxLayout::CHBoxLayout(QWidget* parent) : QBoxLayout(QBoxLayout::LeftToRight, parent) {}

CHBoxLayout::~CHBoxLayout() = default;

int CHBoxLayout::IndexBefore(QWidget* before) const
{
    // A widget not found in the layout gives count(), so insertion lands at the end: with 3 items,
    // index 3.
    const int index = indexOf(before);
    return index < 0 ? count() : index;
}

void CHBoxLayout::AddWidget(QWidget* widget) { addWidget(widget, 0, Qt::Alignment()); }

void CHBoxLayout::InsertWidget(int index, QWidget* widget, int stretch, Qt::Alignment alignment)
{
    // A null widget is ignored.
    if (!widget) {
        return;
    }
    insertWidget(index, widget, stretch, alignment);
}

void CHBoxLayout::InsertWidget(QWidget* before, QWidget* widget, int stretch, Qt::Alignment alignment)
{
    // A null anchor is ignored, and an anchor that is not in the layout makes the widget append.
    if (!before) {
        return;
    }
    InsertWidget(IndexBefore(before), widget, stretch, alignment);
}

void CHBoxLayout::AddItem(QLayoutItem* item, int stretch)
{
    // The stretch goes to the last index, which is the item just added.
    addItem(item);
    setStretch(count() - 1, stretch);
}

void CHBoxLayout::InsertItem(QWidget* before, QLayoutItem* item, int stretch)
{
    if (!before) {
        return;
    }
    const int index = IndexBefore(before);
    // The stretch is set at the insert index, where the new item now sits.
    insertItem(index, item);
    setStretch(index, stretch);
}

void CHBoxLayout::InsertItem(int index, QLayoutItem* item) { insertItem(index, item); }

void CHBoxLayout::InsertSpacerItem(QWidget* before, QSpacerItem* spacer)
{
    if (!before) {
        return;
    }
    insertSpacerItem(IndexBefore(before), spacer);
}

void CHBoxLayout::AddLayout(QLayout* layout) { addLayout(layout, 0); }

void CHBoxLayout::SetLayoutContentsMargins(int left, int top, int right, int bottom)
{
    setContentsMargins(left, top, right, bottom);
}

void CHBoxLayout::SetLayoutSpacing(int spacing) { setSpacing(spacing); }

// Linear search over the items, giving -1 when the item is absent.
int CHBoxLayout::IndexOfItem(QLayoutItem* item) const { return CLayoutFunction::IndexOfItem(this, item); }

}  // namespace Pellix
