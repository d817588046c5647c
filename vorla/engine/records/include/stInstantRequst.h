// One instant-replay request, handled synchronously by the engine.
#pragma once

#include "EngineTypes.h"
#include "stInstantPlayInfo.h"

#include <QMetaType>
#include <QString>

struct stInstantRequst {
    int iType = 0; // 1 start/step, 2 pause, 3 resume, 4 stop, 5/6 step, 7 seek, 8 read state, 9 save, 10 other
    int iWndIndex = -1;
    HWND hFishWnd = 0;
    float fPos = 0.0f;
    QString strInfo;
    stInstantPlayInfo stInfo;
    int iDirection = -1; // type 1: -1 start, 0 back, 1 forward
    int iStepValue1 = 0;
    int iStepValue2 = 0;

    stInstantRequst() = default;
    explicit stInstantRequst(int type) : iType(type) {}
};

Q_DECLARE_METATYPE(stInstantRequst)
