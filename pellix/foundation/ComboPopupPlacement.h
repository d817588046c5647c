#pragma once

#include <QRect>

class QAbstractItemView;
class QWidget;

namespace Pellix {

// Where a combo box's own drop-down list goes: under the combo box (overlapping
// its lowest 2 px), or above it when there is more room there. rows is the
// number of rows the list shows; an explicit height of -1 is taken from them.
QRect ComboPopupGeometry(const QWidget* combo, const QAbstractItemView* list, int rows, int maxVisibleItems,
                         const QRect& rect, int fixedWidth = -1, int fixedHeight = -1);

}  // namespace Pellix
