// Gallery page: the range calendar in each mode and the range edits that open it.
#include "GalleryPage.h"

#include "pellix/calendar/CBeginEndCalendarWidget.h"
#include "pellix/calendar/CRangeDateEdit.h"
#include "pellix/calendar/CRangeDateLineEdit.h"
#include "pellix/calendar/CRangeDateTimeEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stacks the range edits in a form above three range calendars, one for each mode.
QWidget* MakeRangeCalendarsPage(QWidget* parent)
{
    using namespace Pellix;
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* edits = new QWidget(page);
    auto* form = new QFormLayout(edits);
    const QDate today = QDate::currentDate();
    auto* range = new CRangeDateEdit(edits);
    // Today minus 6 through today is seven days, counting both ends.
    range->SetDateRange(today.addDays(-6), today);
    form->addRow(QStringLiteral("CRangeDateEdit"), range);
    auto* captioned = new CRangeDateEdit(edits);
    // This edit gets only a caption through SetCustom and no range.
    captioned->SetCustom(QStringLiteral("最近七天"));
    form->addRow(QStringLiteral("CRangeDateEdit (caption)"), captioned);
    form->addRow(QStringLiteral("CRangeDateLineEdit (this week)"), new CRangeDateLineEdit(edits));
    auto* timed = new CRangeDateTimeEdit(edits);
    timed->SetDateTimeRange(QDateTime(today, QTime(8, 0)), QDateTime(today, QTime(18, 30)));
    form->addRow(QStringLiteral("CRangeDateTimeEdit"), timed);
    // Casting each pointer gives the braced list a single element type, QWidget*, so the loop can
    // range over it.
    for (QWidget* edit :
         {static_cast<QWidget*>(range), static_cast<QWidget*>(captioned), static_cast<QWidget*>(timed)}) {
        // Only these three edits get a 320 px minimum; the line edit keeps its own width.
        edit->setMinimumWidth(320);
    }
    column->addWidget(edits);

    // Each entry pairs a label with the flags passed to SetCalendarFlag.
    const struct {
        const char* title;
        QFlags<CBeginEndCalendarWidget::CalendarFlag> flags;
    } modes[] = {
        {"Range calendar, month mode", CBeginEndCalendarWidget::CalendarMonth},
        {"Range calendar, date mode", CBeginEndCalendarWidget::CalendarDate},
        {"Range calendar, date and time mode",
         CBeginEndCalendarWidget::CalendarDate | CBeginEndCalendarWidget::CalendarDateTime},
    };
    for (const auto& mode : modes) {
        column->addWidget(new QLabel(QLatin1String(mode.title), page));
        auto* calendar = new CBeginEndCalendarWidget(page);
        calendar->SetCalendarFlag(mode.flags);
        // Every calendar gets the same span, from one month back at 08:00 to today at 18:30, so
        // the modes can be compared.
        calendar->SetDateTime(QDateTime(today.addMonths(-1), QTime(8, 0)), QDateTime(today, QTime(18, 30)));
        column->addWidget(calendar);
    }
    // The stretch keeps the widgets packed at the top.
    column->addStretch(1);
    return page;
}

const GalleryPageRegistrar registrar("Range calendars", 61, &MakeRangeCalendarsPage);

}  // namespace
