/*
 * Turns the page's start and end texts into one local day for playback. NormalizeTimes reads the
 * texts, moves both onto a single day, and falls back to today's whole day. It then reports that
 * day's texts together with the requested times the seek keeps. The helpers below work in local
 * time through QDateTime.
 */
#include "PlaybackTimes.h"

#include "MainWindowUtils.h"

#include <QDateTime>

namespace playback {
namespace {

const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QDateTime Local(time_t t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t));
}

time_t At(const QDate &day, const QTime &time)
{
    return time_t(QDateTime(day, time).toSecsSinceEpoch());
}

// Empty: no time. Digits: seconds since 1970. Otherwise the text format;
// false when it does not read.
bool ReadTime(const QString &text, time_t *t)
{
    // The digit test comes first, and an empty text also passes it and would read as 0, so
    // NormalizeTimes checks isEmpty before calling.
    if (IsDigitString(text)) {
        *t = time_t(text.toLongLong());
        return true;
    }
    // The text must match the format exactly; when it does not, *t is left untouched and the
    // caller resets it.
    const QDateTime read = QDateTime::fromString(text, QLatin1String(kTimeFormat));
    if (!read.isValid())
        return false;
    *t = time_t(read.toSecsSinceEpoch());
    return true;
}

void WholeDayOf(time_t t, TimesOut *out)
{
    out->start = TimeText(DayStart(t));
    out->end = TimeText(DayEnd(t));
}

} // namespace

QString TimeText(time_t t)
{
    return Local(t).toString(QLatin1String(kTimeFormat));
}

time_t DayStart(time_t t)
{
    return At(Local(t).date(), QTime(0, 0, 0));
}

time_t DayEnd(time_t t)
{
    return At(Local(t).date(), QTime(23, 59, 59));
}

bool SameDay(time_t a, time_t b)
{
    return Local(a).date() == Local(b).date();
}

TimesOut NormalizeTimes(const TimesIn &in)
{
    const QDate today = Local(in.now).date();
    // u starts at today's midnight, which is also the value a failed read falls back to.
    time_t u = At(today, QTime(0, 0, 0));
    if (!in.start.isEmpty() && !ReadTime(in.start, &u))
        u = At(today, QTime(0, 0, 0));
    // The default end is the end of the start's day, so a start alone covers the rest of that day.
    time_t v = DayEnd(u);
    if (!in.end.isEmpty() && !ReadTime(in.end, &v))
        v = DayEnd(u);
    // For example, a start of yesterday 10:00 and an end of today 12:00 become today 10:00 to
    // 12:00.
    if (!SameDay(u, v)) {
        // Keep the times of day, on today's date.
        u = At(today, Local(u).time());
        v = At(today, Local(v).time());
    }
    // An inverted or empty range, including one whose times of day cross once moved to today,
    // becomes today's whole day.
    if (u >= v) {
        u = At(today, QTime(0, 0, 0));
        v = At(today, QTime(23, 59, 59));
    }
    const bool sharedDay = in.syncPlay && in.playBeginTime > 0;
    // With synchronised playback the shared day replaces the range only when an end is kept.
    if (sharedDay && in.useEnd) {
        u = DayStart(in.playBeginTime);
        v = DayEnd(in.playBeginTime);
    }

    TimesOut out;
    // For allowed times both normalised times are kept even if no text was given, and u's whole
    // day is searched.
    if (in.allowedTimes) {
        out.playStart = u;
        out.playEnd = v;
        WholeDayOf(u, &out);
        out.cameraStart = DayStart(u);
        return out;
    }
    // Otherwise a requested time is kept only when its text was given; the searched day is the
    // start's, else the end's, else now's.
    out.playEnd = in.useEnd && !in.end.isEmpty() ? v : 0;
    out.playStart = in.start.isEmpty() ? 0 : u;
    const time_t day = out.playStart > 0 ? out.playStart : out.playEnd > 0 ? out.playEnd : in.now;
    WholeDayOf(day, &out);
    out.cameraStart = DayStart(day);
    // The shared day replaces only the day texts; cameraStart stays on the requested day.
    if (sharedDay)
        WholeDayOf(in.playBeginTime, &out);
    return out;
}

} // namespace playback
