/*
 * A single push button that paints itself as a row of side-by-side segments, one per button count,
 * each labelled from a text list. SetTextList measures each label and caches segment widths;
 * painting and click hit-testing both walk that cache with the same gap arithmetic, so they stay
 * aligned. Because SetTextList loops over the current count, the count must be set before the
 * texts. A left click inside a segment makes it current, and the draw type decides whether only
 * that segment or every segment up to it is highlighted.
 */
#include "pellix/foundation/CSelfDrawnButton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace Pellix {

namespace {
// Segment i starts at i gaps plus the widths before it. For widths 40, 50 and 60 the segments
// start at 0, 46 and 102, and the fixed width is 3*6+150 = 168.
const int kGap = 6;
}

CSelfDrawnButton::CSelfDrawnButton(QWidget* parent) : CPushButton(parent) {}

CSelfDrawnButton::CSelfDrawnButton(int count, QWidget* parent, DrawType type)
    : CPushButton(parent), m_eDrawType(type), m_iButtonCount(count)
{}

CSelfDrawnButton::~CSelfDrawnButton() = default;

void CSelfDrawnButton::SetDrawType(DrawType type) { m_eDrawType = type; }

void CSelfDrawnButton::SetButtonCount(int count)
{
    if (count != m_iButtonCount) {
        m_iButtonCount = count;
    }
}

void CSelfDrawnButton::SetTextList(const QStringList& texts)
{
    m_listText = texts;
    m_listWidth.clear();
    QFont font;
    font.setBold(false);
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    int total = m_iButtonCount * kGap;
    for (int i = 0; i < m_iButtonCount; ++i) {
        // A missing text gives an empty string, so that segment is just the 10 pixels of padding.
        const int width = metrics.horizontalAdvance(m_listText.value(i)) + 10;
        m_listWidth.append(width);
        total += width;
    }
    setFixedWidth(total);
}

void CSelfDrawnButton::SetCurIndex(int index)
{
    // The repaint is requested even when the index does not change; the signal fires only on a
    // real change.
    update();
    if (index != m_iCurIndex) {
        m_iCurIndex = index;
        emit SignalCurChanged();
    }
}

// Out-of-range indexes return an empty string instead of failing.
QString CSelfDrawnButton::GetCurSelText() const { return m_listText.value(m_iCurIndex); }

QString CSelfDrawnButton::GetButtonText(int index) const { return m_listText.value(index); }

void CSelfDrawnButton::SetCurShowCount(int count)
{
    // Changing the count resets the current segment to the first. If fewer widths are cached than
    // the new count, the method returns early and leaves the fixed width as it was.
    if (count == m_iButtonCount) {
        return;
    }
    m_iButtonCount = count;
    m_iCurIndex = 0;
    if (m_listWidth.size() < count) {
        return;
    }
    int total = count * kGap;
    for (int i = 0; i < count; ++i) {
        total += m_listWidth.at(i);
    }
    setFixedWidth(total);
    update();
}

void CSelfDrawnButton::initStyleOption(QStyleOptionButton* option) const
{
    if (!option) {
        return;
    }
    option->initFrom(this);
    option->features = QStyleOptionButton::DefaultButton;
    option->state |= QStyle::State_Raised;
}

void CSelfDrawnButton::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect whole = option.rect;
    int offset = 0;
    for (int i = 0; i < m_iButtonCount; ++i) {
        // A missing width reads as 0, which gives a zero-width segment.
        const int width = m_listWidth.value(i);
        option.rect = QRect(i * kGap + offset, whole.y(), width, whole.height());
        offset += width;
        if (i < m_listText.size()) {
            option.text = m_listText.at(i);
        }
        const QStyle::State highlight = QStyle::State_MouseOver | QStyle::State_HasFocus;
        // For example, with current index 1, DrawCurrent highlights only segment 1, while
        // DrawUpToCurrent highlights 0 and 1; any other type keeps the state taken from initFrom.
        if (m_eDrawType == DrawCurrent) {
            option.state = i == m_iCurIndex ? option.state | highlight : option.state & ~highlight;
        } else if (m_eDrawType == DrawUpToCurrent) {
            option.state = i <= m_iCurIndex ? option.state | highlight : option.state & ~highlight;
        }
        painter.drawControl(QStyle::CE_PushButton, option);
    }
}

void CSelfDrawnButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignoring non-left releases lets them reach the parent.
        event->ignore();
        return;
    }
    setDown(false);
    int offset = 0;
    for (int i = 0; i < m_iButtonCount; ++i) {
        const int width = m_listWidth.value(i);
        // Clicks in a gap between segments match no rectangle and leave the selection unchanged.
        if (QRect(i * kGap + offset, 0, width, height()).contains(event->pos())) {
            SetCurIndex(i);
            break;
        }
        offset += width;
    }
    update();
}

}  // namespace Pellix
