/*
 * Checks that every CDateTimeEdit constructor gives an editor with a calendar pop-up, the same
 * display format and the expected start date, and that CYearMonthDayEdit starts on its given date
 * with a pop-up.
 */
#include "pellix/calendar/CDateTimeEdit.h"
#include "pellix/calendar/CYearMonthDayEdit.h"

#include <gtest/gtest.h>

using namespace Pellix;

TEST(DateEdits, FormatPopupAndStartDate)
{
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 14, 15));
    struct Case {
        const char* name;
        CDateTimeEdit* edit;
        QDate date;
    };
    QWidget parent;
    const Case cases[] = {
        {"parent", new CDateTimeEdit(&parent), QDate::currentDate()},
        {"date time", new CDateTimeEdit(when, &parent), when.date()},
        {"date", new CDateTimeEdit(when.date(), &parent), when.date()},
        {"time", new CDateTimeEdit(when.time(), &parent), QDate()},  // the base editor keeps its own date
        {"variant", new CDateTimeEdit(QVariant(when), QVariant::DateTime, &parent), when.date()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.edit->calendarPopup()) << c.name;
        EXPECT_EQ(c.edit->displayFormat(), QStringLiteral("yyyy-MM-dd hh:mm:ss")) << c.name;
        // The time-only case carries an invalid QDate, so its date is not compared.
        if (c.date.isValid()) {
            EXPECT_EQ(c.edit->date(), c.date) << c.name;
        }
    }
    EXPECT_EQ(cases[1].edit->time(), when.time());
    // Only the parent-only editor is checked for the drop-down margin rule in its style sheet.
    EXPECT_TRUE(cases[0].edit->styleSheet().contains(QStringLiteral("QDateTimeEdit::drop-down{margin-right: 10px}")));

    CYearMonthDayEdit dateEdit(QDate(2023, 7, 1));
    EXPECT_TRUE(dateEdit.calendarPopup());
    EXPECT_EQ(dateEdit.date(), QDate(2023, 7, 1));
}
