// One alarm type offered in the configuration dialog.
#pragma once

#include <QString>

struct stAlarmTypeInfo {
    QString alarmType;
    QString alarmName;
};
