/*
 * A frameless, translucent companion window that draws a soft shadow around another widget's
 * window and tracks it. setWidget attaches an event filter to that widget; eventFilter then keeps
 * the shadow's geometry and visibility in step on move, resize, show and hide. Follow places the
 * shadow by passing the widget's frameGeometry through ShadowGeometry, which grows it by
 * kShadowWidth on every side and, in ShadowBelow mode, shifts it down by kBelowShift. paintEvent
 * stacks rounded rectangles whose corners widen with the widget's radius, so the overlapping fills
 * darken toward the window's edge.
 */
#include "brantel/CShadowWidget.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace Brantel {

namespace {
// With each ring filled at kDarkestAlpha * k / kShadowWidth / 3, the ring nearest the window (ring
// 1) gets 60 / 3 = 20, and the outer rings get less.
constexpr int kDarkestAlpha = 60;
} // namespace

// These window flags and the attributes below keep the shadow from taking focus, activation or any
// mouse input, so clicks pass through it.
CShadowWidget::CShadowWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
{
    setObjectName(QStringLiteral("m_pShadowWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void CShadowWidget::setWidget(QWidget *widget, int radius)
{
    // Only one widget is watched at a time: the previous one loses the filter before the new one
    // is stored.
    if (m_widget)
        m_widget->removeEventFilter(this);
    m_widget = widget;
    // Negative radii are clamped to 0, so the ring corner radius m_radius + ring is never
    // negative.
    m_radius = qMax(0, radius);
    if (!m_widget)
        return;
    m_widget->installEventFilter(this);
    // The geometry is set before show(), so the shadow never appears at a stale position.
    Follow();
    if (m_widget->isVisible())
        show();
}

void CShadowWidget::setShadowMode(ShadowMode mode)
{
    // Any value other than ShadowBelow is stored as ShadowAround.
    m_mode = mode == ShadowBelow ? ShadowBelow : ShadowAround;
    Follow();
    update();
}

QRect CShadowWidget::ShadowGeometry(const QRect &widgetGeometry) const
{
    // For example, a 300x200 window at (100, 100) gives a rectangle from (100 - W, 100 - W) of
    // size (300 + 2W) x (200 + 2W), where W is kShadowWidth.
    QRect area = widgetGeometry.adjusted(-kShadowWidth, -kShadowWidth, kShadowWidth, kShadowWidth);
    if (m_mode == ShadowBelow)
        area.translate(0, kBelowShift);
    return area;
}

void CShadowWidget::Follow()
{
    // frameGeometry includes the window frame, so the shadow hugs the outer edge rather than the
    // client area.
    if (m_widget)
        setGeometry(ShadowGeometry(m_widget->frameGeometry()));
}

bool CShadowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            Follow();
            break;
        case QEvent::Show:
            // The geometry is refreshed before show(), because moves made while the window was
            // hidden may not have been followed.
            Follow();
            show();
            m_widget->raise(); // the shadow stays behind its window
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    // The filter never consumes an event, so the watched widget still gets every one of them.
    return QWidget::eventFilter(watched, event);
}

// Rings of falling darkness from the window's edge outwards.
void CShadowWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF inner = QRectF(rect()).adjusted(kShadowWidth, kShadowWidth, -kShadowWidth, -kShadowWidth);
    // Each pass fills a whole rounded rectangle rather than a band, and the rings run from
    // outermost to innermost. Inner areas therefore lie under more fills, and the darkness builds
    // toward the window.
    for (int ring = kShadowWidth; ring >= 1; --ring) {
        const int alpha = kDarkestAlpha * (kShadowWidth - ring + 1) / kShadowWidth / 3;
        QPainterPath path;
        const QRectF outer = inner.adjusted(-ring, -ring, ring, ring);
        path.addRoundedRect(outer, m_radius + ring, m_radius + ring);
        painter.fillPath(path, QColor(0, 0, 0, alpha));
    }
}

} // namespace Brantel
