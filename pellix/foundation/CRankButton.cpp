/*
 * Draws a push button as a row of equal segments, one per rank, and lets a left click choose a
 * rank. SetRankCount and SetCurrentRank hold the state, and paintEvent uses SegmentRect to split
 * the widget and draw each segment as its own push-button control. Segments below the current rank
 * are drawn with hover and focus state. Mouse release and move use SegmentAt to turn the cursor
 * position into a segment, which then sets the rank or the tooltip text.
 */
#include "pellix/foundation/CRankButton.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace Pellix {

namespace {
const int kGap = 6;
}

CRankButton::CRankButton(QWidget* parent) : CPushButton(parent)
{
    m_listRankText << tr("Low") << tr("Middle") << tr("High");
    // Mouse tracking delivers move events with no button held, which mouseMoveEvent needs to
    // update the tooltip as the cursor crosses segments.
    setMouseTracking(true);
}

CRankButton::~CRankButton() = default;

void CRankButton::SetRankCount(int count)
{
    if (count != m_iRankCount) {
        m_iRankCount = count;
    }
}

void CRankButton::SetCurrentRank(int rank)
{
    // Ranks are 1-based, from 1 to the rank count; values out of range and repeats are dropped
    // without any repaint.
    if (rank >= 1 && rank <= m_iRankCount && rank != m_iCurrentRank) {
        m_iCurrentRank = rank;
    }
}

void CRankButton::SetRankTextList(const QStringList& texts) { m_listRankText = texts; }

void CRankButton::initStyleOption(QStyleOptionButton* option) const
{
    if (!option) {
        return;
    }
    option->initFrom(this);
    option->features = QStyleOptionButton::DefaultButton;
    option->state |= QStyle::State_Raised;
}

QRect CRankButton::SegmentRect(int index, const QRect& rect) const
{
    if (m_iRankCount <= 0) {
        return QRect();
    }
    // The gaps are taken out first and the rest is shared equally. For example, width 100 with 3
    // ranks gives (100 - 12) / 3 = 29, so segments start at x = 0, 35 and 70; the x value does not
    // add rect.x().
    const int width = (rect.width() - (m_iRankCount - 1) * kGap) / m_iRankCount;
    return QRect(index * (width + kGap), rect.y(), width, rect.height());
}

int CRankButton::SegmentAt(const QPoint& pos) const
{
    for (int i = 0; i < m_iRankCount; ++i) {
        if (SegmentRect(i, rect()).contains(pos)) {
            return i;
        }
    }
    return -1;
}

void CRankButton::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect whole = option.rect;
    for (int i = 0; i < m_iRankCount; ++i) {
        option.rect = SegmentRect(i, whole);
        // A segment with no entry in the text list keeps the text of the segment drawn before it,
        // because option is reused.
        if (i < m_listRankText.size()) {
            option.text = m_listRankText.at(i);
        }
        // Rank 2 lights segments 0 and 1: indices are 0-based while the rank is 1-based.
        if (i < m_iCurrentRank) {
            option.state |= QStyle::State_MouseOver | QStyle::State_HasFocus;
        } else {
            option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        }
        painter.drawControl(QStyle::CE_PushButton, option);
    }
}

void CRankButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setDown(false);  // the press went to the button; the click does not
    const int segment = SegmentAt(event->pos());
    if (segment >= 0) {
        // The 0-based segment index becomes a 1-based rank.
        SetCurrentRank(segment + 1);
    }
    update();
}

void CRankButton::mouseMoveEvent(QMouseEvent* event)
{
    const int segment = SegmentAt(event->pos());
    // QStringList::value gives an empty string for an index out of range, so the tooltip is
    // cleared between and outside segments.
    setToolTip(segment >= 0 ? m_listRankText.value(segment) : QString());
    update();
}

}  // namespace Pellix
