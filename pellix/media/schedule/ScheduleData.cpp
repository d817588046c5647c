/*
 * Holds one stored segment: start time, end time and type.
 */
#include "pellix/media/schedule/ScheduleData.h"

namespace Pellix {

ScheduleData::ScheduleData(const QTime& start, const QTime& end, ScheduleItemType type)
    : m_start(start), m_end(end), m_type(type)
{}

// Two segments are equal only when all three fields match.
bool ScheduleData::operator==(const ScheduleData& other) const
{
    return m_start == other.m_start && m_end == other.m_end && m_type == other.m_type;
}

}  // namespace Pellix
