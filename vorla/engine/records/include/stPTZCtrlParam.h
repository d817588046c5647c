// One PTZ panel action.
#pragma once

#include <QMetaType>
#include <QString>

struct stPTZCtrlParam {
    QString strText;  // device serial
    int iValue = 0;   // channel number
    int iCommand = 0; // 0..13, passed to the SDK
    int iAction = 0;  // 0 start, 1 stop
    int iSpeed = 0;
    int iKind = 0; // 1..7 preset and 3D-zoom operations of the main window; others go to the engine
    bool bFlag = false;
    int iPresetNo = 0;
    QString strPresetName;
    QString strChannelText1; // channel id
    QString strChannelText2; // channel code
};

Q_DECLARE_METATYPE(stPTZCtrlParam)
