/*
 * A QSlider that shows its value in a tooltip when the value changes under the mouse or when the
 * pointer enters. A press on the groove jumps the handle straight to the click instead of paging.
 * Both constructors run Init. A press records the current value, and the release compares against
 * it, so SignalValueChangedReleased fires only when a press and release actually moved the value;
 * SignalPressed and SignalReleased bracket every accepted press.
 */
#include "pellix/foundation/CSlider.h"
#include "pellix/dialogs/CToolTip.h"

#include <QCursor>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace Pellix {

CSlider::CSlider(QWidget* parent) : QSlider(parent) { Init(); }

CSlider::CSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) { Init(); }

CSlider::~CSlider() = default;

void CSlider::Init()
{
    // Queued: the tip shows the value after the slider has moved there.
    connect(this, &QSlider::valueChanged, this, &CSlider::OnShowToolTip, Qt::QueuedConnection);
    setStyleSheet(QStringLiteral("QSlider::handle:horizontal{width:%1px; height:%1px;}\t\t\t"
                                 " QSlider::handle:vertical{width:%1px; height:%1px;}")
                      .arg(24));
}

void CSlider::SetToolTipVisible(bool visible) { m_bToolTipVisible = visible; }

// Picks the coordinate along the slider's axis.
int CSlider::GetPick(const QPoint& point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }

// The handle's leading edge can travel the groove length minus the handle length. For a groove
// from x 0 to 199 with a 24-pixel handle, the span is 176, so pixel 88 on a 0..100 range maps to
// 50.
int CSlider::PixelPosToRangeValue(int pos) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    int start = 0;
    int end = 0;
    if (orientation() == Qt::Horizontal) {
        start = groove.x();
        end = groove.right() - handle.width() + 1;
    } else {
        start = groove.y();
        end = groove.bottom() - handle.height() + 1;
    }
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - start, end - start, opt.upsideDown);
}

void CSlider::OnShowToolTip(int iValue)
{
    // The tip shows only when enabled and the pointer is over the slider, so value changes made
    // elsewhere show nothing.
    if (m_bToolTipVisible && underMouse()) {
        CToolTip::ShowText(QCursor::pos(), QString::number(iValue), this);
    }
}

void CSlider::enterEvent(QEvent* event)
{
    OnShowToolTip(value());
    QSlider::enterEvent(event);
}

void CSlider::mousePressEvent(QMouseEvent* event)
{
    // The XOR is non-zero when another button is already held, so chorded presses are ignored, as
    // are presses on an empty range.
    if (minimum() == maximum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The style hint is a mask of the buttons allowed to page or set, and the pressed button must
    // be in it.
    const int pageButtons = style()->styleHint(QStyle::SH_Slider_PageSetButtons, &opt, this);
    if (!(event->button() & pageButtons)) {
        event->ignore();
        return;
    }
    m_iPressValue = value();
    emit SignalPressed();
    const QStyle::SubControl hit = style()->hitTestComplexControl(QStyle::CC_Slider, &opt, event->pos(), this);
    if (hit == QStyle::SC_SliderGroove) {
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        // Shifting by half the handle puts the handle's centre, not its corner, under the cursor.
        const QPoint shifted = event->pos() - (handle.center() - handle.topLeft());
        setSliderPosition(PixelPosToRangeValue(GetPick(shifted)));
        event->accept();
    } else {
        QSlider::mousePressEvent(event);
    }
}

void CSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // The base runs first so the value is final before it is compared with the value at press.
    QSlider::mouseReleaseEvent(event);
    if (value() != m_iPressValue) {
        emit SignalValueChangedReleased(value());
    }
    emit SignalReleased();
}

}  // namespace Pellix
