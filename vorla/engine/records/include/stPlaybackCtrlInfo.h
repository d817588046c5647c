// One playback control event for the page.
#pragma once

#include <QMetaType>
#include <QString>
#include <ctime>

struct stPlaybackCtrlInfo {
    QString strDeviceSerial;
    int iChannelNo = 0;
    QString strChannelId;
    int iCtrlType = 0; // 0 started, 1 paused, 2 resumed, 3 seek done, 4 stopped
    time_t tCurTime = 0;
};

Q_DECLARE_METATYPE(stPlaybackCtrlInfo)
