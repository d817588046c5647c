/*
 * Turns a slider into a picker of named ranks. The tick strings give the number of ranks, which
 * are spread evenly over the slider's range, and the handle snaps to the nearest rank. A press, a
 * release, or a value change while the handle is not held all lead to OnUpdateRank. It snaps the
 * value with signals blocked and, when the rank changes, emits SignalRankChanged with both the
 * index and the string. OnSetRankValue sets a rank from code in the same way, and paintEvent draws
 * the strings along the groove before it draws the slider itself.
 */
#include "pellix/foundation/CRankSlider.h"
#include "pellix/dialogs/CToolTip.h"

#include <QCursor>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

namespace Pellix {

CRankSlider::CRankSlider(QWidget* parent) : CSlider(parent) { Init(); }

CRankSlider::CRankSlider(Qt::Orientation orientation, QWidget* parent) : CSlider(orientation, parent) { Init(); }

CRankSlider::~CRankSlider() = default;

void CRankSlider::Init()
{
    // Press and release both snap; value changes during a drag are skipped by OnRankValueChanged,
    // so the rank settles only when the handle is let go.
    connect(this, &QSlider::sliderPressed, this, &CRankSlider::OnUpdateRank);
    connect(this, &QSlider::sliderReleased, this, &CRankSlider::OnUpdateRank);
    connect(this, &QSlider::valueChanged, this, &CRankSlider::OnRankValueChanged);
}

void CRankSlider::SetTextPosition(TextPosition position) { m_eTextPosition = position; }

void CRankSlider::SetTickStrings(const QStringList& ticks)
{
    // A list with fewer than two strings is ignored and the old list stays in place.
    if (ticks.size() < 2) {
        return;
    }
    setTickPosition(QSlider::TicksBelow);
    m_listTicks = ticks;
    // This emits nothing if the current rank is already 0, even though the list has just been
    // replaced.
    OnSetRankValue(0);
}

// value() returns an empty string when the current rank is outside the list.
QString CRankSlider::GetCurTickString() const { return m_listTicks.value(m_iCurRank); }

int CRankSlider::RankPosition(int rank) const
{
    const int n = m_listTicks.size();
    if (n < 2) {
        return minimum();
    }
    // Integer division truncates: a range of 0..10 with 4 ticks puts the ranks at 0, 3, 6 and 10.
    return minimum() + (maximum() - minimum()) * rank / (n - 1);
}

int CRankSlider::NearestPosition(int value) const
{
    const int n = m_listTicks.size();
    if (n < 2) {
        return value;  // no ranks to snap to
    }
    // Positions are scanned in ascending order, and the first one above value is compared with the
    // one before it; a tie goes to the higher one. For example, with positions 0, 50 and 100, a
    // value of 25 snaps to 50. A value past the last rank returns the last rank.
    int previous = RankPosition(0);
    for (int i = 0; i < n; ++i) {
        const int present = RankPosition(i);
        if (present > value) {
            return value - previous < present - value ? previous : present;
        }
        previous = present;
    }
    return previous;
}

int CRankSlider::RankOf(int position) const
{
    for (int i = 0; i < m_listTicks.size(); ++i) {
        // Only an exact match counts, so position must come from RankPosition; any other value
        // gives -1.
        if (RankPosition(i) == position) {
            return i;
        }
    }
    return -1;
}

void CRankSlider::OnSetRankValue(int iRankValue)
{
    // Repeats and indices outside the tick list are ignored.
    if (iRankValue == m_iCurRank || iRankValue < 0 || iRankValue >= m_listTicks.size()) {
        return;
    }
    {
        // Blocking signals keeps setValue's valueChanged from re-entering OnUpdateRank through
        // OnRankValueChanged.
        QSignalBlocker blocker(this);
        setValue(RankPosition(iRankValue));
    }
    m_iCurRank = iRankValue;
    emit SignalRankChanged(iRankValue);
    emit SignalRankChanged(m_listTicks.at(iRankValue));
}

void CRankSlider::OnUpdateRank()
{
    if (m_listTicks.size() < 2) {
        return;
    }
    const int nearest = NearestPosition(value());
    {
        // Signals are blocked here too, so the snapped setValue does not call this method again.
        QSignalBlocker blocker(this);
        setValue(nearest);
    }
    const int rank = RankOf(nearest);
    if (rank >= 0 && rank != m_iCurRank) {
        m_iCurRank = rank;
        emit SignalRankChanged(rank);
        emit SignalRankChanged(m_listTicks.at(rank));
    }
}

void CRankSlider::OnRankValueChanged(int /*iRankValue*/)
{
    // While the handle is held this does nothing, and sliderReleased does the snapping.
    if (!isSliderDown()) {
        OnUpdateRank();
    }
}

void CRankSlider::OnShowToolTip(int iValue)
{
    // Nothing is shown unless ToolTipVisible() holds and the cursor is over the slider; the text
    // is that of the rank nearest iValue.
    if (!ToolTipVisible() || !underMouse()) {
        return;
    }
    const int rank = RankOf(NearestPosition(iValue));
    if (rank >= 0 && rank < m_listTicks.size()) {
        CToolTip::ShowText(QCursor::pos(), m_listTicks.at(rank), this);
    }
}

void CRankSlider::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const int n = m_listTicks.size();
    // Labels are drawn only with more than two strings, and the loop condition also requires the
    // TextBelow position.
    if (n > 2) {
        painter.save();
        painter.setPen(m_colorText);
        for (int i = 0; i < n && m_eTextPosition == TextBelow; ++i) {
            QRect rect;
            if (orientation() == Qt::Horizontal) {
                // The tick step is groove.width() / (n - 1), truncated, so with a wide groove and
                // many ticks the later labels drift slightly to the left.
                const int x = groove.left() + i * (groove.width() / (n - 1));
                rect = painter.boundingRect(opt.rect, Qt::AlignLeft, m_listTicks.at(i));
                rect.moveLeft(x);
                rect.moveBottom(opt.rect.bottom());
                // The first label starts 2 px inside the left end, the last is right-aligned to
                // the groove end minus 4 px, and the middle labels are centred on their ticks.
                if (i == 0) {
                    rect.translate(2, 0);
                } else if (i == n - 1) {
                    rect.moveRight(groove.right());
                    rect.translate(-4, 0);
                } else {
                    rect.moveLeft(x - rect.width() / 2);
                }
            } else {
                // Top to bottom in reverse order: the first string sits at the bottom.
                const int y = groove.bottom() - i * (groove.height() / (n - 1));
                rect = painter.boundingRect(opt.rect, Qt::AlignLeft, m_listTicks.at(i));
                rect.moveTop(y);
                rect.moveRight(opt.rect.right());
                // In vertical mode the first label's bottom sits on the groove bottom, the last
                // keeps its top at y, and the middle labels are centred on their ticks.
                if (i == 0) {
                    rect.moveBottom(groove.bottom());
                } else if (i != n - 1) {
                    rect.moveTop(y - rect.height() / 2);
                }
            }
            painter.drawText(rect, m_listTicks.at(i));
        }
        painter.restore();
    }
    // The groove and handle are drawn after the labels, so they paint over any label they overlap;
    // a held handle is drawn sunken.
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (isSliderDown()) {
        opt.activeSubControls = QStyle::SC_SliderHandle;
        opt.state |= QStyle::State_Sunken;
    }
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &painter, this);
}

}  // namespace Pellix
