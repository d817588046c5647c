/*
 * Widget that can leave its parent to fill the screen as a frameless top-level window and later go
 * back to being a child. While it is full screen, the independent window around its parent is
 * hidden; it is shown again on return.
 */
#include "pellix/foundation/CFullScreenWidget.h"
#include "pellix/foundation/Utility.h"

#include <QKeyEvent>

namespace Pellix {

CFullScreenWidget::CFullScreenWidget(QWidget* parent) : CWidget(parent) {}

CFullScreenWidget::~CFullScreenWidget() = default;

bool CFullScreenWidget::IsFullScreen() const
{
    return CWidgetSizeFactory::IsFullScreen(const_cast<CFullScreenWidget*>(this));
}

void CFullScreenWidget::SetFullScreen(bool full)
{
    Qt::WindowFlags flags = windowFlags();
    // Entering makes the widget a frameless top-level window, shows it full screen and hides the
    // surrounding window.
    if (full && !IsFullScreen()) {
        flags |= Qt::Window | Qt::FramelessWindowHint;
        if (flags & Qt::WindowFlags(0x12)) {
            flags ^= Qt::WindowFlags(0x12);
        }
        setWindowFlags(flags);
        ShowFullScreen(this, false);
        show();
        if (QWidget* window = GetIndependentWindow(parentWidget(), nullptr)) {
            window->hide();
        }
    } else if (!full && IsFullScreen()) {
        if (flags & Qt::WindowFlags(0x3)) {
            flags ^= Qt::WindowFlags(0x3);
        }
        flags |= Qt::SubWindow;
        setWindowFlags(flags);
        ShowNormal(this, QSize(), false);
        // Changing the flags hid the widget; it goes back into its parent's layout.
        show();
        if (QWidget* window = GetIndependentWindow(parentWidget(), nullptr)) {
            window->show();
        }
    }
    // Emitted on every call, even when the state did not change.
    emit SignalScreenChanged();
}

void CFullScreenWidget::EnterFullScreen() { SetFullScreen(true); }

void CFullScreenWidget::ExitFullScreen() { SetFullScreen(false); }

void CFullScreenWidget::OnChangeScreen() { SetFullScreen(!IsFullScreen()); }

void CFullScreenWidget::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape, with no modifier, leaves full screen; other keys go to QWidget.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        SetFullScreen(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace Pellix
