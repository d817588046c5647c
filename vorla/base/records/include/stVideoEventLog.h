// Input of the video event log sent to the page.
#pragma once

#include <QString>

struct stVideoEventLog {
    QString deviceSerial;
    int channelNo = 0;
    QString channelId;
    int logType = 0; // 1 local recording saved, 2 download started
    QString startTime;
    QString endTime;
};
