// Gallery page: the calendar with time and the date and date-time edits that open it.
#include "GalleryPage.h"

#include "pellix/calendar/CCalendarDateWidget.h"
#include "pellix/calendar/CCalendarTimeWidget.h"
#include "pellix/calendar/CDateEdit.h"
#include "pellix/calendar/CDateTimeEdit.h"
#include "pellix/calendar/CYearMonthDayEdit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>

namespace {

// Builds a form of the four date edits above a row of three calendars.
QWidget* MakeDateEditsPage(QWidget* parent)
{
    using namespace Pellix;
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    auto* edits = new QWidget(page);
    auto* form = new QFormLayout(edits);
    // 29 Feb 2024 is a leap day, a date that exists only in leap years.
    form->addRow(QStringLiteral("CDateTimeEdit"),
                 new CDateTimeEdit(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)), edits));
    form->addRow(QStringLiteral("CDateEdit"), new CDateEdit(QDate(2024, 2, 29), edits));
    auto* dateOnly = new CDateEdit(edits);
    // Built with no date and with its time row turned off, next to the CDateEdit that keeps the
    // row.
    dateOnly->setTimeEditShow(false);
    form->addRow(QStringLiteral("CDateEdit (no time row)"), dateOnly);
    form->addRow(QStringLiteral("CYearMonthDayEdit"), new CYearMonthDayEdit(QDate(2024, 2, 29), edits));
    grid->addWidget(edits, 0, 0, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Calendar with time"), page), 1, 0);
    auto* withTime = new CCalendarTimeWidget(page);
    // 13:05:09 gives each time section a distinct value.
    withTime->SetDateTime(QDateTime(QDate::currentDate(), QTime(13, 5, 9)));
    grid->addWidget(withTime, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Date only (InitDayCalendard)"), page), 1, 1);
    auto* dayOnly = new CCalendarTimeWidget(page);
    // InitDayCalendard puts this instance into the date-only form that the label names.
    dayOnly->InitDayCalendard();
    grid->addWidget(dayOnly, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Date pop-up calendar (week tinted)"), page), 1, 2);
    auto* week = new CCalendarDateWidget(page);
    // A null QTime is given, so only the date carries meaning for this calendar.
    week->SetDateTime(QDateTime(QDate::currentDate(), QTime()));
    grid->addWidget(week, 2, 2);
    // The spare space goes to an empty fourth column and fourth row.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    return page;
}

const GalleryPageRegistrar registrar("Date edits", 60, &MakeDateEditsPage);

}  // namespace
