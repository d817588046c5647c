// The channel a play engine is bound to, copied out whole under the engine's
// binding lock by every thread that reads it.
#pragma once

#include "EngineTypes.h"

#include <QString>
#include <string>

struct stBoundChannel {
    HWND hPlayWnd = 0;
    QString strStoreName;
    std::string strDeviceSerial; // m_strDeviceSerial
    int iChannelNo = -1;         // m_iChannelNo
    QString strChannelName;
    QString strChannelId;
    QString strDeviceModel;
    QString strAppKey;
    QString strPlatformId;
    std::string strChannelCode;
    std::string strStreamKey; // never logged
    int iDeviceClass = VEL_DEV;
    int iRecordType = 1;
    int iStreamType = -1; // m_iStreamType
    QString strStartTime;
    QString strEndTime;
    QString strPlayBackStart;
};
