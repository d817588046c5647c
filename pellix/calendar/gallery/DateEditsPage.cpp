// Gallery page: date and date-time edits.
#include "GalleryPage.h"

#include "pellix/calendar/CDateTimeEdit.h"
#include "pellix/calendar/CYearMonthDayEdit.h"

#include <QFormLayout>

namespace {

QWidget* MakeDateEditsPage(QWidget* parent)
{
    using namespace Pellix;
    auto* page = new QWidget(parent);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("CDateTimeEdit"),
                 new CDateTimeEdit(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)), page));
    form->addRow(QStringLiteral("CYearMonthDayEdit"), new CYearMonthDayEdit(QDate(2024, 2, 29), page));
    return page;
}

const GalleryPageRegistrar registrar("Date edits", 60, &MakeDateEditsPage);

}  // namespace
