// One result from the engine to the windows.
#pragma once

#include "stDevDetailInfo.h"
#include "stInstantPlayInfo.h"
#include "stRecordFrame.h"

#include <QMetaType>
#include <QString>
#include <cstdint>

// File part of a result: a 64-bit value, a folder, a file and a text.
struct stPlayFileInfo {
    int64_t llValue = 0;
    QString strDir;
    QString strFile;
    QString strText;
};

struct stPlayResultParam {
    int enMsgType = 0; // ENUM_PLAYRESULT
    int iWndIndex = 0;
    int iErrorCode = 0;
    int iParam = 0; // play model in engine reports
    QString strMsg;
    RecordFrameVector vecRecordFrame;
    stPlayFileInfo stFileInfo;
    stInstantPlayInfo stInstantInfo;
    stDevDetailInfo stDevDetail;
    // The number of the live start or stop the engine had run last when it
    // reported (0 before any): a newer one makes the result stale.
    quint64 liveRequest = 0;
    // Set on the all-stopped report a live start sends for its own window
    // just before its connecting report, which shows the window anew.
    bool liveStarting = false;

    stPlayResultParam() = default;
    stPlayResultParam(int code, int wndIndex, int value) : enMsgType(code), iWndIndex(wndIndex), iErrorCode(value) {}
};

Q_DECLARE_METATYPE(stPlayResultParam)
