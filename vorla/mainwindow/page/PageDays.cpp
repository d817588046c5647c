/*
 * Turns playback settings and timestamps into request values, using local dates through Qt.
 */
#include "PageDays.h"

#include <QDateTime>

namespace page {

int RecordSourceFromSetting(const QString &recordType)
{
    // Only the exact text "0" maps to 2; " 0" or "" give 1.
    return recordType == QLatin1String("0") ? 2 : 1;
}

void DayRangeOf(time_t when, time_t now, QString &start, QString &end)
{
    QDate day = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(when)).date();
    const QDate today = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(now)).date();
    // A time on a later day than `now` is clamped to today.
    if (day > today)
        day = today;
    const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    start = text + QStringLiteral(" 00:00:00");
    end = text + QStringLiteral(" 23:59:59");
}

} // namespace page
