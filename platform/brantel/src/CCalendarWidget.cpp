#include "brantel/CCalendarWidget.h"

#include "BrantelImages.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

#include <cmath>

namespace Brantel {

namespace {
constexpr int kDotRadius = 2;
// Between the number's baseline and the dot's top.
constexpr int kDotGap = 3;
constexpr int kFillAlpha = 90;
} // namespace

CCalendarWidget::CCalendarWidget(QWidget *parent)
    : QCalendarWidget(parent), m_pFrameShow(findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview")))
{
    InitBrantelImages();
    // The month grid is drawn on whatever stands behind the calendar, so a
    // translucent skin colour for the inner frame reads as a tint.
    setAutoFillBackground(false);
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setFirstDayOfWeek(Qt::Sunday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    // Weekends look like other days; the skin colours them all.
    QTextCharFormat plain;
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    if (m_pFrameShow)
        m_pFrameShow->setObjectName(QStringLiteral("m_pFrame_show"));
    if (auto *prev = findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(QIcon(QStringLiteral(":/brantel/image/calendar-prev.svg")));
    if (auto *next = findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(QIcon(QStringLiteral(":/brantel/image/calendar-next.svg")));
}

void CCalendarWidget::SetDayMarkColor(const QDate &date, const QColor &color, bool fill)
{
    if (!date.isValid())
        return;
    m_marks.insert(date, Mark{color, fill});
    updateCell(date);
}

void CCalendarWidget::RemoveDayMark(const QDate &date)
{
    if (m_marks.remove(date))
        updateCell(date);
}

void CCalendarWidget::ClearAllDayMark()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    updateCells();
}

QRect CCalendarWidget::DayCellRect(const QDate &date) const
{
    const QRect cell = m_paintedCells.value(date);
    if (cell.isEmpty() || !m_pFrameShow)
        return QRect();
    return QRect(m_pFrameShow->viewport()->mapTo(this, cell.topLeft()), cell.size());
}

QPoint CCalendarWidget::DayMarkPoint(const QDate &date) const
{
    const QRect cell = DayCellRect(date);
    if (cell.isEmpty())
        return QPoint(-1, -1);
    return cell.topLeft() + m_paintedDots.value(date);
}

void CCalendarWidget::ClosePopups()
{
    for (QMenu *menu : findChildren<QMenu *>()) {
        if (menu->isVisible())
            menu->hide();
    }
    // The inline year editor: leaving it keeps the shown year.
    if (auto *year = findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"))) {
        if (year->isVisible())
            year->clearFocus();
    }
}

// The number and the dot under it are centred as one block, so the dot
// never runs into the digits; a cell too low for both keeps the dot inside
// and the number above it.
CCalendarWidget::DayLayout CCalendarWidget::LayOutDay(const QRect &cell, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal digits = -metrics.tightBoundingRect(QStringLiteral("0123456789")).top();
    const int dot = 2 * kDotRadius + 1;
    const qreal block = digits + kDotGap + dot;
    const qreal top = cell.top() + qMax<qreal>(0, (cell.height() - block) / 2);
    int dotY = int(std::lround(top + digits)) + kDotGap + kDotRadius;
    dotY = qMin(dotY, cell.bottom() - kDotRadius);
    return DayLayout{qreal(dotY - kDotRadius - kDotGap), QPoint(cell.center().x(), dotY)};
}

// Cells are drawn here on a clear ground, so the frame's own background (the
// skin's, possibly translucent) shows through.
void CCalendarWidget::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    m_paintedCells.insert(date, rect);
    const QPalette pal = m_pFrameShow ? m_pFrameShow->palette() : palette();
    const bool selected = date == selectedDate();
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    const bool enabled = date >= minimumDate() && date <= maximumDate();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(pal.color(QPalette::Highlight));
        painter->drawRoundedRect(QRectF(rect).adjusted(3, 2, -3, -2), 2, 2);
    }
    QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    if (!inMonth || !enabled)
        text.setAlphaF(text.alphaF() * 0.35);
    painter->setPen(text);
    QFont f = painter->font();
    f.setBold(date == QDate::currentDate());
    painter->setFont(f);
    const DayLayout layout = LayOutDay(rect, f);
    m_paintedDots.insert(date, layout.dot - rect.topLeft());
    const QString number = QString::number(date.day());
    const qreal advance = QFontMetricsF(f).horizontalAdvance(number);
    painter->drawText(QPointF(rect.left() + (rect.width() - advance) / 2, layout.baseline), number);

    const auto mark = m_marks.constFind(date);
    if (mark != m_marks.cend()) {
        painter->setPen(Qt::NoPen);
        if (mark->fill) {
            QColor tint = mark->color;
            tint.setAlpha(kFillAlpha);
            painter->setBrush(tint);
            painter->drawRoundedRect(QRectF(rect).adjusted(2, 2, -2, -2), 2, 2);
        } else {
            painter->setBrush(mark->color);
            painter->drawEllipse(QPointF(layout.dot) + QPointF(0.5, 0.5), kDotRadius + 0.5, kDotRadius + 0.5);
        }
    }
    painter->restore();
}

} // namespace Brantel
