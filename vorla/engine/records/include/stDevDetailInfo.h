// A device channel's capabilities; also the request record of the
// engine's device-detail worker.
#pragma once

#include "stVideoQualityInfo.h"

#include <QMetaType>
#include <QString>
#include <vector>

struct stDevDetailInfo {
    QString strDevSerial;
    int iWndIndex = -1;
    int iChannelNo = 0;
    int iVideoLevel = -1;
    QString strCapability;
    int iType = 0;
    bool bIsEncrypt = false;
    bool bSupportTalk = false;
    bool bSupportPtz = false;
    bool bPtzTopBottom = false;
    bool bPtzLeftRight = false;
    bool bPtzPreset = false;
    bool bSupportCorridor = false;
    bool bCorridorEnable = false;
    bool bFlash = false;
    int iRequestTick = 0;
    int iSupportQuickplayWay = 0;
    int iDownload = 0;
    int iKind = 0; // 3: only re-apply the playback speed
    int iDeviceClass = 0;
    int iRetryCount = 0;
    int iDeviceStatus = 0;
    QString strExtra1;
    QString strExtra2; // channel id
    QString strExtra3;
    QString strExtra4; // device model
    std::vector<stVideoQualityInfo> videoQualityInfos;

    stDevDetailInfo() { Reset(); }

    // Clears the record for reuse; the retry counter and the fourth text
    // survive so that a retried request keeps counting.
    void Reset()
    {
        iWndIndex = -1;
        iChannelNo = 0;
        iVideoLevel = -1;
        strDevSerial.clear();
        strCapability.clear();
        strExtra1.clear();
        strExtra2.clear();
        strExtra3.clear();
        iType = 0;
        bIsEncrypt = bSupportTalk = bSupportPtz = bPtzTopBottom = bPtzLeftRight = bPtzPreset = false;
        bSupportCorridor = bCorridorEnable = bFlash = false;
        iRequestTick = 0;
        iSupportQuickplayWay = 0;
        iDownload = 0;
        iKind = 0;
        iDeviceClass = 0;
        iDeviceStatus = 0;
        videoQualityInfos.clear();
    }
};

Q_DECLARE_METATYPE(stDevDetailInfo)
