// Input of the play and talk notifications to the page.
#pragma once

#include <QMetaType>
#include <QString>

struct ST_VIDEO_LOG {
    int index = -1;
    QString channelId;
    int playMode = 0;  // 0 preview, 1 playback
    int optResult = 0; // talk: 1 started, 0 stopped, 2 failed
    int channelNo = -1;
    QString devSerial;
};

Q_DECLARE_METATYPE(ST_VIDEO_LOG)
