/*
 * Shows one day bar: a frameless, non-scrolling view aligned to the scene's top-left. While
 * editable, it shows the configured cursor over empty space. In read-only mode it swallows enter
 * and leave events and mouse moves, so no cursor feedback or item hover reaches the scene.
 */
#include "CGraphicsView.h"

#include <QMouseEvent>

namespace Pellix {

CGraphicsView::CGraphicsView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent)
{
    // The bar is exactly the day's size: a frame would scroll the scene.
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // At this point m_pmBackground is still default-constructed; SetBackground replaces the brush
    // later.
    setBackgroundBrush(QBrush(m_pmBackground));
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CGraphicsView::SetBackground(const QPixmap& pixmap)
{
    m_pmBackground = pixmap;
    setBackgroundBrush(QBrush(m_pmBackground));
}

bool CGraphicsView::event(QEvent* e)
{
    const bool bEnterLeave = e->type() == QEvent::Enter || e->type() == QEvent::Leave;
    // In read-only mode, enter and leave are consumed without reaching the base class. A cursor
    // left over from editable mode is cleared if the mouse is still inside.
    if (bEnterLeave && m_bReadOnly) {
        if (underMouse()) {
            viewport()->unsetCursor();
        }
        return true;
    }
    // On enter, the cursor is set only when no item lies under the pointer, mirroring
    // mouseMoveEvent.
    if (e->type() == QEvent::Enter && !itemAt(mapFromGlobal(QCursor::pos()))) {
        viewport()->setCursor(m_cursor);
    } else if (e->type() == QEvent::Leave) {
        viewport()->unsetCursor();
    }
    return QGraphicsView::event(e);
}

void CGraphicsView::mouseMoveEvent(QMouseEvent* e)
{
    // Returning before the base class means the scene receives no move events at all while
    // read-only.
    if (m_bReadOnly) {
        return;
    }
    // Over an item the cursor is left unchanged here, so m_cursor marks only empty space.
    if (!itemAt(e->pos())) {
        viewport()->setCursor(m_cursor);
    }
    QGraphicsView::mouseMoveEvent(e);
}

}  // namespace Pellix
