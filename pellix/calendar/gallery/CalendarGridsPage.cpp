// Gallery page: the hour, minute, month and year grids the calendars lay over themselves.
#include "GalleryPage.h"

#include "../CMonthYearPopups.h"
#include "../CTimeEditPopups.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>

namespace {

using namespace Pellix;

// Builds a page with one instance of each grid, each showing a preselected value; the year grid
// gets the current year.
QWidget* MakeCalendarGridsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    auto* hours = new CHourTimeEditPopup(page);
    hours->SelectItemByText(QStringLiteral("13"));
    auto* minutes = new CMinuteTimeEditPopup(page);
    minutes->SelectItemByText(QStringLiteral("25"));
    auto* months = new CMonthTimeEditPopup(page);
    // The month is looked up through tr so it matches the cell text in the running language.
    months->SelectItemByText(months->tr("Mar"));
    auto* years = new CYearTimeEditPopup(page);
    years->SetYear(QString::number(QDate::currentDate().year()));
    grid->addWidget(new QLabel(QStringLiteral("Hours (13 selected)"), page), 0, 0);
    grid->addWidget(hours, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Minutes and seconds (25 selected)"), page), 0, 1);
    // AlignTop keeps the two-row minute grid at the top of its row, beside the taller hour grid.
    grid->addWidget(minutes, 1, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Months (Mar selected)"), page), 2, 0);
    grid->addWidget(months, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Years of this decade"), page), 2, 1);
    grid->addWidget(years, 3, 1);
    // The empty column and row after the grids take the spare space, so the grids keep their
    // sizes.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    return page;
}

const GalleryPageRegistrar registrar("Calendar grids", 59, &MakeCalendarGridsPage);

}  // namespace
