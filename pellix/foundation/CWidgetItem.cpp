/*
 * A layout item that centres its widget on the parent widget's horizontal centre, not on the cell
 * the layout gives it. This happens only when its alignment includes Qt::AlignHCenter and the
 * widget has a parent; otherwise QWidgetItem places it.
 */
#include "pellix/foundation/CWidgetItem.h"

#include <QWidget>

#include <algorithm>

namespace Pellix {

CWidgetItem::CWidgetItem(QWidget* widget, Qt::Alignment alignment) : QWidgetItem(widget), m_eAlignment(alignment) {}

void CWidgetItem::setGeometry(const QRect& rect)
{
    if (isEmpty()) {
        return;
    }
    QWidget* w = widget();
    if (!(m_eAlignment & Qt::AlignHCenter) || !w->parentWidget()) {
        QWidgetItem::setGeometry(rect);
        return;
    }
    QSize s = rect.size().boundedTo(maximumSize());
    QSize preferred = sizeHint();
    const QSizePolicy policy = w->sizePolicy();
    // In a direction whose size policy is Ignored, the widget's own size hint, raised to its
    // minimum size, stands in for the item's preferred size.
    const QSize own = w->sizeHint().expandedTo(w->minimumSize());
    if (policy.horizontalPolicy() == QSizePolicy::Ignored) {
        preferred.setWidth(own.width());
    }
    if (policy.verticalPolicy() == QSizePolicy::Ignored) {
        preferred.setHeight(own.height());
    }
    if (m_eAlignment & Qt::AlignHorizontal_Mask) {
        s.setWidth(std::min(s.width(), preferred.width()));
    }
    if (m_eAlignment & Qt::AlignVertical_Mask) {
        const int h = hasHeightForWidth() ? heightForWidth(s.width()) : preferred.height();
        s.setHeight(std::min(s.height(), h));
    }
    // Never left of the cell. With a parent 400 wide (centre x 199) and a width of 100, x is 149,
    // or rect.x() if that is larger.
    const int x = std::max(w->parentWidget()->rect().center().x() - s.width() / 2, rect.x());
    int y = rect.y();
    if (m_eAlignment & Qt::AlignBottom) {
        y += rect.height() - s.height();
    } else if (!(m_eAlignment & Qt::AlignTop)) {
        y += (rect.height() - s.height()) / 2;
    }
    w->setGeometry(x, y, s.width(), s.height());
}

}  // namespace Pellix
