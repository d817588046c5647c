// One command from a play window's front end to its engine thread.
#pragma once

#include "EngineTypes.h"
#include "stCameraInfo.h"
#include "stPTZCtrlParam.h"
#include "stPointFrame.h"

#include <QString>
#include <ctime>

// Command codes; 7 and 24 to 28 are unused and ignored like any other value.
enum {
    PLAYOPER_CHANGE_MODEL = 1,
    PLAYOPER_START_REALPLAY = 2,
    PLAYOPER_STOP_REALPLAY = 3,
    PLAYOPER_SET_VIDEO_LEVEL = 4,
    PLAYOPER_START_SEARCH = 5,
    PLAYOPER_SEARCH_AT = 6,
    PLAYOPER_STOP_PLAYBACK = 8,
    PLAYOPER_SYNC_STOP = 9,
    PLAYOPER_SEEK = 10,
    PLAYOPER_START_TALK = 11,
    PLAYOPER_STOP_TALK = 12,
    PLAYOPER_PTZ = 13,
    PLAYOPER_3DZOOM = 14,
    PLAYOPER_START_RECORD = 15,
    PLAYOPER_STOP_RECORD = 16,
    PLAYOPER_START_DOWNLOAD = 17,
    PLAYOPER_STOP_DOWNLOAD = 18,
    PLAYOPER_CAPTURE = 19,
    PLAYOPER_START_INSTANT = 20,
    PLAYOPER_STOP_INSTANT = 21,
    PLAYOPER_INSTANT_PREV_FRAME = 22,
    PLAYOPER_INSTANT_NEXT_FRAME = 23,
    PLAYOPER_SET_SCALE = 29,
};

struct stPlayOperCmd {
    int iCmd = 0;
    stCameraInfo stCamera;
    bool bClearData = true;
    bool bMulti = false;
    int iValue = 0;
    RECORDTYPE enRecordType = RECORDTYPE_DEFAULT;
    PLAYBACKTYPE enPlaybackType = PLAYBACKTYPE_DAY;
    time_t tStartTime = 0;
    time_t tEndTime = 0;
    int iFlag = 0;
    TAG_TALK_MODE enTalkMode = TALK_MODE_0;
    stPTZCtrlParam stPtz;
    stPointFrame stPoint;
    QString strStartTime;
    QString strEndTime;
    ENUM_CAPTURE_TYPE enCaptureType = CAPTURE_WEB_UPLOAD;
    // Live starts and stops are numbered by their front end (from 1); 0 for
    // every other command.
    quint64 liveRequest = 0;
};
