/*
 * A frameless, translucent pop-over: CPopoverDialog paints a rounded body, and a separate
 * CPopoverArrow window points from it at a target rectangle given in global coordinates. Place
 * puts the body on the asked side of the target, or on the opposite side when only that fits along
 * the axis, slides it along the other axis to stay on screen, and then PlaceArrow aims the arrow.
 * Place runs on show, on resize and whenever the direction or target changes, and does nothing
 * until a target is set. The arrow is shown and hidden with the body, and it follows moves made by
 * others through the offset kept in PlaceArrow.
 */
#include "brantel/CPopoverDialog.h"

#include "CPopoverArrow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace Brantel {

namespace {

// The body's corner radius in pixels.
constexpr int kRadius = 4;
// The arrow keeps clear of the rounded corners.
constexpr int kArrowMargin = kRadius + CPopoverDialog::kArrowBase / 2;

bool IsVertical(CPopoverDialog::PopoverDirection d)
{
    return d == CPopoverDialog::PopoverAbove || d == CPopoverDialog::PopoverBelow;
}

// Right, like any other value, flips to left.
CPopoverDialog::PopoverDirection Opposite(CPopoverDialog::PopoverDirection d)
{
    switch (d) {
    case CPopoverDialog::PopoverAbove:
        return CPopoverDialog::PopoverBelow;
    case CPopoverDialog::PopoverBelow:
        return CPopoverDialog::PopoverAbove;
    case CPopoverDialog::PopoverLeft:
        return CPopoverDialog::PopoverRight;
    default:
        return CPopoverDialog::PopoverLeft;
    }
}

// Values the enum does not name stand above the target.
CPopoverDialog::PopoverDirection Known(CPopoverDialog::PopoverDirection d)
{
    switch (d) {
    case CPopoverDialog::PopoverLeft:
    case CPopoverDialog::PopoverBelow:
    case CPopoverDialog::PopoverRight:
    case CPopoverDialog::PopoverAbove:
        return d;
    }
    return CPopoverDialog::PopoverAbove;
}

// When the range is empty, for example a body wider than the screen, the low end wins, so the body
// starts at the screen's left or top. ClampInto(50, 0, -100) gives 0.
int ClampInto(int value, int low, int high)
{
    return high < low ? low : qBound(low, value, high);
}

// The body's rectangle on side `d` of `target`, centred on it.
QRect BodyBeside(const QRect &target, const QSize &size, CPopoverDialog::PopoverDirection d)
{
    // The body starts centred on the target, so it stays centred along the axis that is not
    // clamped later.
    QRect body(QPoint(), size);
    body.moveCenter(target.center());
    // The gap is exactly the arrow's depth; the -1 and +1 are needed because a QRect's right and
    // bottom are inclusive. With a target top of 100 and a depth of 8, the body's bottom is 91 and
    // an arrow placed above fills rows 92 to 99.
    const int gap = CPopoverDialog::kArrowDepth;
    switch (d) {
    case CPopoverDialog::PopoverAbove:
        body.moveBottom(target.top() - gap - 1);
        break;
    case CPopoverDialog::PopoverBelow:
        body.moveTop(target.bottom() + gap + 1);
        break;
    case CPopoverDialog::PopoverLeft:
        body.moveRight(target.left() - gap - 1);
        break;
    case CPopoverDialog::PopoverRight:
        body.moveLeft(target.right() + gap + 1);
        break;
    }
    return body;
}

bool FitsAlongAxis(const QRect &body, const QRect &area, CPopoverDialog::PopoverDirection d)
{
    // Only the axis of the side is checked; the other axis is handled by clamping in Place.
    return IsVertical(d) ? body.top() >= area.top() && body.bottom() <= area.bottom()
                         : body.left() >= area.left() && body.right() <= area.right();
}

} // namespace

CPopoverDialog::CPopoverDialog(QWidget *parent, PopoverDirection direction)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_direction(Known(direction)),
      m_placed(m_direction), m_pArrow(new CPopoverArrow(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The arrow takes the starting colours so it matches the body before any setter runs.
    m_pArrow->SetColors(m_background, m_border);
}

CPopoverDialog::~CPopoverDialog() = default;

QWidget *CPopoverDialog::ArrowWidget() const
{
    return m_pArrow;
}

void CPopoverDialog::setPopoverDirection(PopoverDirection direction)
{
    m_direction = Known(direction);
    Place();
}

void CPopoverDialog::setTargetRect(const QRectF &globalRect)
{
    m_target = globalRect;
    Place();
}

void CPopoverDialog::SetBackgroundColor(const QColor &color)
{
    m_background = color;
    m_pArrow->SetColors(m_background, m_border);
    update();
}

void CPopoverDialog::SetBorderColor(const QColor &color)
{
    m_border = color;
    m_pArrow->SetColors(m_background, m_border);
    update();
}

QRect CPopoverDialog::ScreenArea() const
{
    // The screen is chosen by the target's centre, then the primary screen, then a fixed 1920 by
    // 1080 area when there is no screen at all.
    const QPoint centre = m_target.center().toPoint();
    const QScreen *screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(), QSize(1920, 1080));
}

// Puts the body on the asked side (or the other one when only that fits),
// slides it along the screen edge, then aims the arrow.
void CPopoverDialog::Place()
{
    // Without a target there is nothing to place; m_placing stops re-entry while Place is moving
    // the window.
    if (m_target.isNull() || m_placing)
        return;
    m_placing = true;
    const QRect target = m_target.toAlignedRect();
    const QRect area = ScreenArea();
    // Each pass starts again from the asked side, so an earlier flip does not stick once there is
    // room.
    m_placed = m_direction;
    QRect body = BodyBeside(target, size(), m_placed);
    // The flip happens only if the opposite side fits; when neither fits, the body stays on the
    // asked side even past the screen edge.
    if (!FitsAlongAxis(body, area, m_placed)) {
        const QRect flipped = BodyBeside(target, size(), Opposite(m_placed));
        if (FitsAlongAxis(flipped, area, Opposite(m_placed))) {
            m_placed = Opposite(m_placed);
            body = flipped;
        }
    }
    // On a 0 to 1919 area, a body 300 wide at left 1800 gets a high end of 1620, so it moves to
    // 1620.
    if (IsVertical(m_placed))
        body.moveLeft(ClampInto(body.left(), area.left(), area.right() - body.width() + 1));
    else
        body.moveTop(ClampInto(body.top(), area.top(), area.bottom() - body.height() + 1));
    // A moveEvent that arrives while m_placing is still set leaves the arrow alone; PlaceArrow
    // sets it afterwards.
    move(body.topLeft());
    m_placing = false;
    PlaceArrow();
}

void CPopoverDialog::PlaceArrow()
{
    // Works from the body's actual position and size, after Place has moved it.
    const QRect target = m_target.toAlignedRect();
    const QRect body(pos(), size());
    QRect arrow;
    CPopoverArrow::Points points = CPopoverArrow::PointsDown;
    if (IsVertical(m_placed)) {
        // The arrow lines up with the target's centre but keeps kArrowMargin inside the body's
        // ends, clear of the rounded corners.
        const int x = ClampInto(target.center().x(), body.left() + kArrowMargin, body.right() - kArrowMargin);
        const bool above = m_placed == PopoverAbove;
        // The arrow sits just outside the body, on the target's side, filling the gap that
        // BodyBeside left.
        arrow =
            QRect(x - kArrowBase / 2, above ? body.bottom() + 1 : body.top() - kArrowDepth, kArrowBase, kArrowDepth);
        points = above ? CPopoverArrow::PointsDown : CPopoverArrow::PointsUp;
        // The tip is the point on the target edge that faces the body.
        m_arrowTip = QPoint(x, above ? target.top() : target.bottom());
    } else {
        const int y = ClampInto(target.center().y(), body.top() + kArrowMargin, body.bottom() - kArrowMargin);
        const bool left = m_placed == PopoverLeft;
        arrow = QRect(left ? body.right() + 1 : body.left() - kArrowDepth, y - kArrowBase / 2, kArrowDepth, kArrowBase);
        points = left ? CPopoverArrow::PointsRight : CPopoverArrow::PointsLeft;
        m_arrowTip = QPoint(left ? target.left() : target.right(), y);
    }
    // The offset lets moveEvent carry the arrow along without a new placement.
    m_arrowOffset = arrow.topLeft() - body.topLeft();
    m_pArrow->SetPoints(points);
    m_pArrow->setGeometry(arrow);
}

void CPopoverDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // The half-pixel inset keeps the 1-pixel border inside the widget and sharp.
    body.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(body, m_background);
    painter.setPen(QPen(m_border, 1));
    painter.drawPath(body);
}

void CPopoverDialog::showEvent(QShowEvent *event)
{
    // Placement comes first, so the body appears already in position; the arrow is shown after the
    // body.
    Place();
    QDialog::showEvent(event);
    m_pArrow->show();
}

void CPopoverDialog::hideEvent(QHideEvent *event)
{
    // The arrow is its own window, so it needs hiding alongside the body.
    m_pArrow->hide();
    QDialog::hideEvent(event);
}

void CPopoverDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A new size changes both the fit and the centring, so the body is placed again.
    Place();
}

// Moved by someone else: the arrow keeps its place on the body.
void CPopoverDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // During Place the arrow is left alone, because PlaceArrow sets its geometry afterwards.
    if (!m_placing)
        m_pArrow->move(pos() + m_arrowOffset);
}

} // namespace Brantel
