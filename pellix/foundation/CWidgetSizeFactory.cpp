/*
 * Maximizes, restores and full-screens plain widgets by setting their geometry directly, not
 * through Qt window states. Each widget keeps its state in the int property named by
 * kStateProperty. The global rectangle from before maximizing or full-screening is kept under
 * kGeometryProperty, so ShowNormal can move the widget back and then clear it. IsMinimized alone
 * asks Qt's own state.
 */
#include "pellix/foundation/CWidgetSizeFactory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace Pellix {

const char* const CWidgetSizeFactory::kStateProperty = "_qzj_WidgetSizeFactory_";
const char* const CWidgetSizeFactory::kGeometryProperty = "_qzj_WidgetGeometry_";

namespace {
enum { StateNormal = 0, StateMaximized = 1, StateFullScreen = 2 };

// Falls back to the primary screen when the widget is null or has no screen.
QScreen* ScreenOf(const QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

void RememberGeometry(QWidget* widget)
{
    widget->setProperty(CWidgetSizeFactory::kGeometryProperty,
                        QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}
}  // namespace

CWidgetSizeFactory::~CWidgetSizeFactory() = default;

void CWidgetSizeFactory::ShowMaximized(QWidget* widget)
{
    if (!widget || IsMaximized(widget)) {
        return;
    }
    QScreen* screen = ScreenOf(widget);
    // Uses the available area, not the full screen geometry, and fixes the widget to that size. An
    // invalid area leaves both the widget and its state untouched.
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (!available.isValid()) {
        return;
    }
    RememberGeometry(widget);
    SetWidgetGeometry(widget, available, true);
    widget->setProperty(kStateProperty, int(StateMaximized));
    widget->show();
}

void CWidgetSizeFactory::ShowNormal(QWidget* widget, const QSize& size) { ShowNormal(widget, size, true); }

void CWidgetSizeFactory::ShowNormal(QWidget* widget, const QSize& size, bool fixedSize)
{
    if (!widget) {
        return;
    }
    // The state resets to normal even when nothing was remembered. With no remembered rect and an
    // invalid size, the widget is left as it is and is not shown.
    const QVariant remembered = widget->property(kGeometryProperty);
    const QRect rect = remembered.isValid() ? remembered.toRect() : QRect();
    widget->setProperty(kStateProperty, int(StateNormal));
    if (!rect.isEmpty()) {
        // The remembered point is global; a child widget moves in its parent's coordinates.
        QPoint topLeft = rect.topLeft();
        if (!widget->isWindow() && widget->parentWidget()) {
            topLeft = widget->parentWidget()->mapFromGlobal(topLeft);
        }
        widget->move(topLeft);
        // A valid size from the caller takes priority over the remembered one.
        SetWidgetSize(widget, size.isValid() ? size : rect.size(), fixedSize);
        widget->show();
        // With the rect cleared, a second ShowNormal only resizes and does not move the widget
        // back again.
        widget->setProperty(kGeometryProperty, QRect());
    } else if (size.isValid()) {
        SetWidgetSize(widget, size, fixedSize);
    }
}

void CWidgetSizeFactory::ShowFullScreen(QWidget* widget) { ShowFullScreen(widget, true); }

// With ownScreen, the widget is fixed to its screen's full geometry and its old rect is
// remembered. Otherwise it gets its parent's screen geometry, not fixed, and nothing is
// remembered. A widget with no parent is only shown.
void CWidgetSizeFactory::ShowFullScreen(QWidget* widget, bool ownScreen)
{
    if (!widget || IsFullScreen(widget)) {
        return;
    }
    if (ownScreen) {
        RememberGeometry(widget);
        QScreen* screen = ScreenOf(widget);
        SetWidgetGeometry(widget, screen ? screen->geometry() : QRect(), true);
        widget->setProperty(kStateProperty, int(StateFullScreen));
    } else if (QWidget* parent = widget->parentWidget()) {
        QScreen* screen = ScreenOf(parent);
        SetWidgetGeometry(widget, screen ? screen->geometry() : QRect(), false);
        widget->setProperty(kStateProperty, int(StateFullScreen));
    }
    widget->show();
}

bool CWidgetSizeFactory::IsMinimized(QWidget* widget) const { return widget && widget->isMinimized(); }

bool CWidgetSizeFactory::IsMaximized(QWidget* widget) const
{
    if (!widget) {
        return false;
    }
    const QVariant state = widget->property(kStateProperty);
    return state.isValid() && state.toInt() == StateMaximized;
}

bool CWidgetSizeFactory::IsFullScreen(QWidget* widget) const
{
    return widget && widget->property(kStateProperty).toInt() == StateFullScreen;
}

void CWidgetSizeFactory::SetWidgetSize(QWidget* widget, const QSize& size, bool fixedSize)
{
    if (!widget || size.isEmpty()) {
        return;
    }
    widget->ensurePolished();
    widget->resize(size);
    // Empty sizes were already ignored above. With fixedSize, setFixedSize also pins the minimum
    // and maximum to this size.
    if (fixedSize) {
        widget->setFixedSize(size);
    } else {
        widget->resize(size);
    }
}

void CWidgetSizeFactory::SetWidgetGeometry(QWidget* widget, const QRect& rect, bool fixedSize)
{
    if (!widget || rect.isEmpty()) {
        return;
    }
    widget->ensurePolished();
    if (fixedSize) {
        widget->move(rect.topLeft());
        widget->setFixedSize(rect.size());
    } else {
        widget->setGeometry(rect);
    }
}

}  // namespace Pellix
