// One day of a month's record calendar.
#pragma once

struct stDayRecordInfo {
    int id = 0;
    int dayOfMonth = 1;
    bool record = false;
};
