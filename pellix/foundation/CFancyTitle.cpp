/*
 * Turns a frame into a draggable window title: pressing and dragging moves the independent window
 * that contains it, and a double click toggles that window between normal and maximized or
 * full-screen size. m_ptPress holds the press point in parent coordinates, and (-1, -1) means no
 * drag is in progress. A drag first asks the window system to move the window, once per press, and
 * falls back to moving it by hand. Size changes are reported through SignalWndSizeStatusChanged.
 */
#include "pellix/foundation/CFancyTitle.h"
#include "pellix/foundation/CWidget.h"
#include "pellix/foundation/CWidgetMaximizeManager.h"
#include "pellix/foundation/Utility.h"

#include <QMouseEvent>
#include <QWindow>

namespace Pellix {

CFancyTitle::CFancyTitle(QWidget* parent) : CFrame(parent) {}

CFancyTitle::~CFancyTitle() = default;

void CFancyTitle::SetOpenWidgetMoveEnable(bool enable) { m_bMoveEnable = enable; }

void CFancyTitle::SetOpenDoubleClickEnable(bool enable) { m_bDoubleClickEnable = enable; }

void CFancyTitle::OnImitateDoubleClick()
{
    QWidget* window = GetIndependentWindow(this, nullptr);
    // Toggling does nothing when double clicks are disabled or no independent window is found.
    if (!m_bDoubleClickEnable || !window) {
        return;
    }
    if (IsFullScreen(window) || IsMaximized(window)) {
        ShowNormal(window, QSize());
    } else if (CUiSingleton<CWidgetMaximizeManager>::Instance().GetWidgetMaximizeMode() == WidgetMaximizeFullScreen) {
        ShowFullScreen(window);
    } else {
        ShowMaximized(window);
    }
    emit SignalWndSizeStatusChanged();
}

void CFancyTitle::OnScreenClick()
{
    if (auto* window = qobject_cast<CWidget*>(GetIndependentWindow(this, nullptr))) {
        window->OnScreenClicked();
    }
}

void CFancyTitle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bMoveEnable) {
        return;
    }
    emit SignalMovingStateChanged(true);
    // The stored offset keeps the grabbed point under the cursor: mouseMoveEvent moves the window
    // to cursor minus offset.
    m_ptPress = parentWidget() ? mapTo(parentWidget(), event->pos()) : event->pos();
    // Resetting lets each new press try the system move again.
    m_bSystemMoveTried = false;
}

void CFancyTitle::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* window = GetIndependentWindow(this, nullptr);
    if (m_ptPress == QPoint(-1, -1) || !window) {
        return;
    }
    // Dragging a maximized or full-screen window restores it instead of moving it; that restore
    // only happens when double-click toggling is enabled.
    if (IsFullScreen(window) || IsMaximized(window)) {
        emit SignalMoveChangingSize();
        OnImitateDoubleClick();
        return;
    }
    if (!m_bSystemMoveTried) {
        // Where the window system can move windows itself (Wayland needs it,
        // X11 window managers prefer it), hand the drag over.
        m_bSystemMoveTried = true;
        QWindow* handle = window->windowHandle();
        if (handle && handle->startSystemMove()) {
            // Once the window system owns the drag, later move events are ignored until the next
            // press.
            m_ptPress = QPoint(-1, -1);
            return;
        }
    }
    const QPoint point = GetAvailablePoint(event->globalPos());
    window->move(point - m_ptPress);
}

void CFancyTitle::mouseReleaseEvent(QMouseEvent*)
{
    // Emitted on every release, even one whose press was ignored.
    emit SignalMovingStateChanged(false);
    m_ptPress = QPoint(-1, -1);
}

void CFancyTitle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        OnImitateDoubleClick();
    }
}

void CFancyTitle::resizeEvent(QResizeEvent* event)
{
    CFrame::resizeEvent(event);
    emit SignalWndSizeStatusChanged();
}

}  // namespace Pellix
