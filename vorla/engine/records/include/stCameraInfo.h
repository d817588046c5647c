// One channel's play parameters, handed from the main window to the engine.
#pragma once

#include "EngineTypes.h"

#include <QMetaType>
#include <QString>
#include <ctime>
#include <string>

struct stCameraInfo {
    QString strStoreName;
    QString strStoreId;
    QString strDeviceSerial;
    int iChannelNo = -1;
    int iDeviceType = -1;
    int iDeviceClass = VEL_DEV;
    int iVideoLevel = 0;
    int iRecordType = 1;
    int iParseTick = 0; // monotonic ms when the page's command was parsed
    bool bIsEncrypt = false;
    QString strChannelName;
    QString strChannelId;
    QString strDeviceType;
    QString strDeviceModel;
    QString strStartTime; // "yyyy-MM-dd hh:mm:ss"
    QString strEndTime;
    time_t tLimitedStart = -1; // -1: no limit
    time_t tLimitedEnd = -1;
    time_t tStartTime = 0;
    HWND hPlayWnd = 0;
    QString strValidateCode; // plain stream key
    QString strChannelCode;
    std::string sExtra;
};

Q_DECLARE_METATYPE(stCameraInfo)
