/*
 * Tracks, for each calendar day of one download range, whether that day's limit request has ended
 * and which segments it allowed. Reset opens the days, EndDay closes each one once, AllEnded tells
 * when the task may go, and Segments merges the answers into the single list sent as "LimitTime".
 */
#include "DownloadDayLimits.h"

#include <QTime>

std::vector<QDate> DownloadDayLimits::Days(const QDateTime &begin, const QDateTime &end)
{
    std::vector<QDate> days;
    if (!begin.isValid() || !end.isValid())
        return days;
    // The loop steps by date, not by time, so 23:00 to 01:00 the next day yields two days; an end
    // date before the start date gives none.
    for (QDate d = begin.date(); d <= end.date(); d = d.addDays(1))
        days.push_back(d);
    return days;
}

void DownloadDayLimits::Reset(const std::vector<QDate> &days)
{
    // Any days left from a previous task are dropped, so old answers never mix into the new task.
    m_days.clear();
    for (const QDate &d : days)
        m_days[d] = Day();
}

bool DownloadDayLimits::EndDay(const QDate &day, const RecordFrameVector &segments)
{
    const auto it = m_days.find(day);
    if (it == m_days.end() || it->second.ended)
        return false;
    it->second.ended = true;
    it->second.segments = segments;
    return true;
}

bool DownloadDayLimits::AllEnded() const
{
    for (const auto &d : m_days)
        if (!d.second.ended)
            return false;
    return true;
}

RecordFrameVector DownloadDayLimits::Segments() const
{
    RecordFrameVector limited;
    std::vector<QDate> unrestricted;
    for (const auto &d : m_days) {
        if (d.second.segments.empty())
            unrestricted.push_back(d.first);
        else
            limited.insert(limited.end(), d.second.segments.begin(), d.second.segments.end());
    }
    // No day limited: nothing is padded, even when several days ended without restriction.
    if (limited.empty())
        return limited;
    for (const QDate &day : unrestricted) {
        stRecordFrame whole;
        whole.tStartTime = QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
        whole.tEndTime = QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch();
        limited.push_back(whole);
    }
    return limited;
}
