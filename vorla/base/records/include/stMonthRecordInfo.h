// Days with recordings in one month.
#pragma once

#include "stDayRecordInfo.h"

#include <QMetaType>
#include <vector>

struct stMonthRecordInfo {
    std::vector<stDayRecordInfo> days;
    int year = 1970;
    int month = 1;
};

Q_DECLARE_METATYPE(stMonthRecordInfo)
