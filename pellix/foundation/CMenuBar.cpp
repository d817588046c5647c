/*
 * Menu bar that passes a press on empty space, away from any action, to its parent, and routes
 * that drag and its release the same way.
 */
#include "pellix/foundation/CMenuBar.h"

#include <QMouseEvent>

namespace Pellix {

CMenuBar::CMenuBar(QWidget* parent) : QMenuBar(parent) {}

CMenuBar::~CMenuBar() = default;

void CMenuBar::mousePressEvent(QMouseEvent* event)
{
    QMenuBar::mousePressEvent(event);
    // The base handler runs first, so any click on an action keeps its normal menu behaviour.
    m_bPressedOnEmpty = actionAt(event->pos()) == nullptr;
    if (m_bPressedOnEmpty) {
        QWidget::mousePressEvent(event);  // ignores it: Qt offers it to the parent
    }
}

void CMenuBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bPressedOnEmpty) {
        // QWidget's handler ignores the move, which lets the parent receive the drag.
        QWidget::mouseMoveEvent(event);
    } else {
        QMenuBar::mouseMoveEvent(event);
    }
}

void CMenuBar::mouseReleaseEvent(QMouseEvent* event)
{
    QMenuBar::mouseReleaseEvent(event);
    if (m_bPressedOnEmpty) {
        QWidget::mouseReleaseEvent(event);
        // The flag is reset only after the release has also gone to the parent.
        m_bPressedOnEmpty = false;
    }
}

}  // namespace Pellix
