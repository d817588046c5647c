/*
 * A widget whose top-level window can be resized from its own border without a system frame. On
 * Show or a window-id change it installs itself as event filter on its QWindow. In that filter, a
 * left press within m_uMargin pixels of an edge is hit-tested and handed to the platform as a
 * system resize, and mouse moves set the matching resize cursor. OnScreenClicked is separate: it
 * stretches the widget over the screens its corners touch.
 */
#include "pellix/foundation/CWidget.h"
#include "pellix/media/layouts/CDesktopWidget.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <climits>

namespace Pellix {

CWidget::CWidget(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {}

CWidget::~CWidget() = default;

void CWidget::setResizable(bool resizable) { m_bResizable = resizable; }

void CWidget::setMargin(unsigned int margin) { m_uMargin = margin; }

// Maps a hit code from OnNcHitTest to the edges that startSystemResize takes; HitClient and any
// unknown code give no edges.
Qt::Edges CWidget::EdgesOfHitCode(unsigned int hitCode)
{
    switch (hitCode) {
    case HitLeft:
        return Qt::LeftEdge;
    case HitRight:
        return Qt::RightEdge;
    case HitTop:
        return Qt::TopEdge;
    case HitTopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case HitTopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case HitBottom:
        return Qt::BottomEdge;
    case HitBottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HitBottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return Qt::Edges();
    }
}

// Sets the four border flags for a point in widget coordinates. With a margin of 5 and a width of
// 200, x 197 gives w - x = 3 and sets m_bRight.
void CWidget::ResetMouseAtWhere(unsigned int x, unsigned int y)
{
    const unsigned int w = static_cast<unsigned int>(width());
    const unsigned int h = static_cast<unsigned int>(height());
    // Unsigned on purpose: a coordinate past the size wraps and matches nothing.
    m_bLeft = x <= m_uMargin;
    m_bRight = w - x <= m_uMargin;
    m_bTop = y <= m_uMargin;
    m_bBottom = h - y <= m_uMargin;
}

// Corners are tested before single edges, so a point near two edges reports the corner. With a
// margin of 5 in a 200×100 widget, (2, 98) gives HitBottomLeft.
unsigned int CWidget::OnNcHitTest(unsigned int x, unsigned int y)
{
    ResetMouseAtWhere(x, y);
    if (m_bLeft && m_bTop)
        return HitTopLeft;
    if (m_bRight && m_bTop)
        return HitTopRight;
    if (m_bLeft && m_bBottom)
        return HitBottomLeft;
    if (m_bRight && m_bBottom)
        return HitBottomRight;
    if (m_bLeft)
        return HitLeft;
    if (m_bRight)
        return HitRight;
    if (m_bTop)
        return HitTop;
    if (m_bBottom)
        return HitBottom;
    return HitClient;
}

bool CWidget::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    // Native messages differ per platform; the border handling works on the
    // window's Qt mouse events instead (see eventFilter), so nothing here is
    // cast to a platform message type.
    return QWidget::nativeEvent(eventType, message, result);
}

bool CWidget::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
        HookWindow();
    }
    return QWidget::event(event);
}

// The QWindow may not exist before the first show and can be replaced, so the filter moves to the
// current handle and is removed from the old one. A widget that is not a window hooks nothing.
void CWidget::HookWindow()
{
    QWindow* window = isWindow() ? windowHandle() : nullptr;
    if (window == m_pHookedWindow) {
        return;
    }
    if (m_pHookedWindow) {
        m_pHookedWindow->removeEventFilter(this);
    }
    m_pHookedWindow = window;
    if (window) {
        window->installEventFilter(this);
    }
}

bool CWidget::StartSystemResize(Qt::Edges edges)
{
    QWindow* window = windowHandle();
    return window && window->startSystemResize(edges);
}

bool CWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pHookedWindow || !m_bResizable) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        const QPoint pos = mapFromGlobal(mouse->globalPos());
        const unsigned int code = OnNcHitTest(static_cast<unsigned int>(pos.x()), static_cast<unsigned int>(pos.y()));
        // A press away from the border is left for the window to deliver as usual.
        if (code == HitClient) {
            return false;
        }
        StartSystemResize(EdgesOfHitCode(code));
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mapFromGlobal(mouse->globalPos());
        ResetMouseAtWhere(static_cast<unsigned int>(pos.x()), static_cast<unsigned int>(pos.y()));
        Qt::CursorShape shape = Qt::ArrowCursor;
        if ((m_bLeft && m_bBottom) || (m_bRight && m_bTop)) {
            shape = Qt::SizeBDiagCursor;
        } else if ((m_bRight && m_bBottom) || (m_bLeft && m_bTop)) {
            shape = Qt::SizeFDiagCursor;
        } else if (m_bLeft || m_bRight) {
            shape = Qt::SizeHorCursor;
        } else if (m_bTop || m_bBottom) {
            shape = Qt::SizeVerCursor;
        }
        // m_iCursorShape keeps the last shape, so setCursor runs only when the border zone
        // changes; mouse moves are never consumed.
        if (shape != m_iCursorShape) {
            setCursor(shape);
            m_iCursorShape = shape;
        }
        return false;
    }
    return false;
}

// Collects the screen numbers under the four corners of the rectangle built from pos() and size(),
// and treats them as indices into QGuiApplication::screens(). It then sets the geometry to the
// union of those screens.
void CWidget::OnScreenClicked()
{
    m_listScreenNumbers.clear();
    const QRect rect(pos(), size());
    for (const QPoint& corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const int number = CDesktopWidget::ScreenNumberAt(corner);
        if (number >= 0) {
            m_listScreenNumbers.append(static_cast<unsigned int>(number));
        }
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (m_listScreenNumbers.isEmpty() && !screens.isEmpty()) {
        // No corner on any screen: stay on the screen nearest to the window.
        const QPoint centre = rect.center();
        int best = 0;
        long long bestDistance = LLONG_MAX;
        for (int i = 0; i < screens.size(); ++i) {
            const QRect g = screens.at(i)->geometry();
            // Distance from the centre to the screen rectangle, zero on an axis where the centre
            // lies within it. For a screen spanning x 0 to 1919 and a centre at x 2000, dx is 81.
            const long long dx = std::max({g.left() - centre.x(), 0, centre.x() - g.right()});
            const long long dy = std::max({g.top() - centre.y(), 0, centre.y() - g.bottom()});
            const long long distance = dx * dx + dy * dy;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        m_listScreenNumbers.append(static_cast<unsigned int>(best));
    }
    // The empty starting rect is replaced by the first chosen screen, not united with it, so the
    // origin is not pulled in. Duplicate corner numbers do no harm, since only contains() is
    // asked.
    QRect united(0, 0, 0, 0);
    for (int i = 0; i < screens.size(); ++i) {
        if (m_listScreenNumbers.contains(static_cast<unsigned int>(i))) {
            united = united.isEmpty() ? screens.at(i)->geometry() : united.united(screens.at(i)->geometry());
        }
    }
    setGeometry(united);
}

}  // namespace Pellix
