/*
 * Computes the global rectangle for a combo box's drop-down list. The height comes from
 * fixedHeight or from the rows, and the width from the given rect or the combo. The rectangle is
 * shifted to stay inside the screen's available area, and moved above the combo when there is too
 * little room below and more above.
 */
#include "ComboPopupPlacement.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopWidget>
#include <QScrollBar>
#include <QScreen>

#include <algorithm>

namespace Pellix {

QRect ComboPopupGeometry(const QWidget* combo, const QAbstractItemView* list, int rows, int maxVisibleItems,
                         const QRect& rect, int fixedWidth, int fixedHeight)
{
    const QRect screen = QApplication::desktop()->availableGeometry(const_cast<QWidget*>(combo));
    int h = fixedHeight;
    if (h == -1) {
        // Row height times the visible rows, plus 6: for example 20 × min(10, 4) + 6 = 86.
        h = list->sizeHintForRow(0) * std::min(maxVisibleItems, rows) + 6;
        const QScrollBar* bar = list->horizontalScrollBar();
        if (bar && bar->isVisible()) {
            h += bar->sizeHint().height();
        }
    }
    int rh = 0;
    int w = 0;
    QPoint pos;
    if (rect.isValid()) {
        rh = rect.height();
        w = rect.width();
        pos = combo->mapToGlobal(combo->layoutDirection() == Qt::RightToLeft ? rect.bottomRight() : rect.bottomLeft());
    } else {
        rh = combo->height();
        pos = combo->mapToGlobal(QPoint(0, combo->height() - 2));
        w = combo->width();
    }
    if (fixedWidth != -1) {
        w = fixedWidth;
    }
    w = std::min(w, screen.width());
    if (pos.x() + w > screen.x() + screen.width()) {
        pos.setX(screen.x() + screen.width() - w);
    }
    if (pos.x() < screen.x()) {
        pos.setX(screen.x());
    }
    const int top = pos.y() - rh - screen.top() + 2;
    const int bottom = screen.bottom() - pos.y();
    h = std::max(h, list->minimumHeight());
    // With the screen bottom at 1079, pos.y 1000 and rh 24, bottom is 79 and top is 978. A height
    // of 200 therefore stays 200, and the list moves up to y 778, ending just above the combo.
    if (h > bottom) {
        h = std::min(std::max(top, bottom), h);
        if (top > bottom) {
            pos.setY(pos.y() - h - rh + 2);
        }
    }
    return QRect(pos.x(), pos.y(), w, h);
}

}  // namespace Pellix
