// One segment of a day's recording schedule: a time range and what kind of
// recording it stands for. Plain value, GUI thread or not.
#pragma once

#include "pellix/PellixExport.h"

#include <QMap>
#include <QMetaType>
#include <QTime>
#include <vector>

namespace Pellix {

class PELLIX_EXPORT ScheduleData {
public:
    enum ScheduleItemType : int {
        TypeContinuous = 1,
        TypeEvent = 2,
        TypeCommand = 3,
        TypeIntelligent = 16,
    };

    ScheduleData() = default;
    ScheduleData(const QTime& start, const QTime& end, ScheduleItemType type);

    QTime GetStartTime() const { return m_start; }
    QTime GetEndTime() const { return m_end; }
    ScheduleItemType GetType() const { return m_type; }

    bool operator==(const ScheduleData& other) const;
    bool operator!=(const ScheduleData& other) const { return !(*this == other); }

private:
    QTime m_start;
    QTime m_end;
    ScheduleItemType m_type = TypeContinuous;
};

// One week of a schedule, keyed by day row: 0 Monday … 6 Sunday, 7 holiday.
using ScheduleWeek = QMap<int, std::vector<ScheduleData>>;

}  // namespace Pellix

Q_DECLARE_METATYPE(Pellix::ScheduleData::ScheduleItemType)
