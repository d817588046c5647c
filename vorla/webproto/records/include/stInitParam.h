// One initialisation of the page: switches, rights, tool-bar options,
// credentials and cloud addresses.
#pragma once

#include <QString>
#include <QtGlobal>

struct stInitParam {
    QString type; // the page's edition ("vashe")
    int videoLevel = -1;
    QString appKey;          // decrypted when isEncrypt
    QString quvexToken;      // decrypted when isEncrypt
    QString accessKeyId;     // always decrypted
    QString accessKeySecret; // always decrypted
    QString accessToken;
    QString bucket;
    QString object;
    QString uploadUrl;
    QString userName;
    qint64 Limited_start = 0;
    qint64 Limited_end = 0;
    bool showMainTool = true;
    bool showSubTool = true;
    int layout = 3;
    int iWndType = 0; // 1: playback window
    int isSetPos = 0;
    bool isEncrypt = false;
    bool isRecord = true;
    int iPreviewHideItem = 0; // bit set: item hidden
    int iPlayBackHideItem = 0;
    int iConfigItem = 0; // bit set: item on
    int isPtzRight = 1;  // 1 and -1 grant PTZ control
    bool waterMark = false;
    bool playBackAlarmOverlyingEnable = false;
    bool intelligenceEnable = false;
    bool motionDetectEnable = false;
    bool supportTOVEK = true;
    bool supportFastStream = true;
    bool supportNewPos = true;
    bool supportPick = true;
    bool supportChangLog = true;
    QString platformId;
    QString authAddr; // cloud authentication address ("qv.authDomain" / "QUVEX_AuthAddr")
    QString platAddr; // cloud platform address ("qv.domain" / "QUVEX_PlatAddr")
};
