#include "brantel/CCalendarWidget.h"

#include "BrantelImages.h"

#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace Brantel {

namespace {
constexpr int kDotRadius = 2;
constexpr int kDotBottomGap = 5;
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
    return cell.isEmpty() ? QPoint(-1, -1) : DotCentre(cell);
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

QPoint CCalendarWidget::DotCentre(const QRect &cell)
{
    return QPoint(cell.center().x(), cell.bottom() - kDotBottomGap);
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
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));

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
            painter->drawEllipse(QPointF(DotCentre(rect)) + QPointF(0.5, 0.5), kDotRadius + 0.5, kDotRadius + 0.5);
        }
    }
    painter->restore();
}

} // namespace Brantel
