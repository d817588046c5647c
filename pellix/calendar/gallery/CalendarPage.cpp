// Gallery page: month calendars in each selection mode, the time edit and the month picker.
#include "GalleryPage.h"

#include "pellix/calendar/CCalendarMonthWidget.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CTimeEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace {

using namespace Pellix;

// Creates a calendar with the given selection mode and selected date; the caller places it.
CCalendarWidget* MakeCalendar(QWidget* parent, CCalendarWidget::SelectionMode mode, const QDate& date)
{
    auto* calendar = new CCalendarWidget(parent);
    calendar->SetSelectionMode(mode);
    calendar->SetSelectedDate(date);
    return calendar;
}

// Lays out six demos in two rows of three, each under a label naming what it shows. Every demo is
// based on today's date, so the page changes from month to month.
QWidget* MakeCalendarPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    const QDate today = QDate::currentDate();

    grid->addWidget(new QLabel(QStringLiteral("No selection"), page), 0, 0);
    grid->addWidget(MakeCalendar(page, CCalendarWidget::NoSelection, today), 1, 0);

    grid->addWidget(new QLabel(QStringLiteral("Single selection, marks and colours"), page), 0, 1);
    CCalendarWidget* marked = MakeCalendar(page, CCalendarWidget::SingleSelection, today);
    // Marks are placed relative to the first of the current month, so addDays(2) is its third day.
    const QDate first(today.year(), today.month(), 1);
    marked->SetDayMarkColor(first.addDays(2), QColor(47, 128, 237));
    marked->SetDayMarkColor(first.addDays(9), QColor(235, 87, 87));
    marked->SetDayBackgroundColor(first.addDays(12), QColor(214, 232, 252));
    marked->SetDayColor(first.addDays(17), QColor(255, 236, 179));
    marked->SetDayBackgroundColor(first.addDays(18), QColor(214, 232, 252));
    grid->addWidget(marked, 1, 1);

    grid->addWidget(new QLabel(QStringLiteral("Multi-selection, a dragged week"), page), 0, 2);
    CCalendarWidget* multi = MakeCalendar(page, CCalendarWidget::MultiSelection, today);
    // The range is dragged by the user; one is shown here.
    QMetaObject::invokeMethod(multi, "OnSelectDate", Q_ARG(QDate, first.addDays(7)), Q_ARG(QDate, first.addDays(13)));
    grid->addWidget(multi, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Header images (format 2), Monday first"), page), 2, 0);
    // Next month's date, so this calendar shows a different month from the others.
    CCalendarWidget* images = MakeCalendar(page, CCalendarWidget::SingleSelection, today.addMonths(1));
    // The host's week strip: one mark per weekday column, rounded at both ends.
    images->SetLeftWeekPixmap(QPixmap(QStringLiteral(":/Pellix/Calendar/week_left.svg")));
    images->SetMidWeekPixmap(QPixmap(QStringLiteral(":/Pellix/Calendar/week_mid.svg")));
    images->SetRightWeekPixmap(QPixmap(QStringLiteral(":/Pellix/Calendar/week_right.svg")));
    // The header format is passed as the raw value 2 cast to the enum, as the label says.
    images->SetHorizontalHeaderFormat(static_cast<struCalendarData::HorizontalHeaderFormat>(2));
    images->SetFirstDayOfWeek(Qt::Monday);
    grid->addWidget(images, 3, 0);

    grid->addWidget(new QLabel(QStringLiteral("Time edit and month picker"), page), 2, 1);
    auto* column = new QWidget(page);
    auto* columnLayout = new QVBoxLayout(column);
    // The time edit starts at 10:25:40 in its hh:mm:ss format.
    columnLayout->addWidget(new CTimeEdit(QTime(10, 25, 40), column));
    auto* picker = new CCalendarMonthWidget(column);
    picker->setFixedSize(240, 60);  // as wide as the range picker gives it: six whole columns
    picker->SetSelectedDate(QDate(today.year(), 5, 17));
    columnLayout->addWidget(picker);
    columnLayout->addStretch();
    grid->addWidget(column, 3, 1);

    grid->addWidget(new QLabel(QStringLiteral("Chinese locale"), page), 2, 2);
    CCalendarWidget* chinese = MakeCalendar(page, CCalendarWidget::SingleSelection, today);
    chinese->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    chinese->SetCurrentYearMonth(today.year(), today.month());  // rewrites the labels in the new locale
    grid->addWidget(chinese, 3, 2);

    // The spare space goes to an empty fourth column and fifth row, so the calendars keep their
    // sizes.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    return page;
}

// Registers the page with the gallery under this title.
const GalleryPageRegistrar registrar("Calendars", 58, &MakeCalendarPage);

}  // namespace
