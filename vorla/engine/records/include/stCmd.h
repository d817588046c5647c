// A window's sound, volume and talk command; also carries the title of a
// time-line event list.
#pragma once

#include <QMetaType>
#include <QString>

struct stCmd {
    int iKind = 0;      // 0 apply sound and volume, 1 read them back, 2 voice talk
    int iSoundOn = 1;   // 1 on, 0 off
    int iVolume = 50;   // percent
    int iValue = -1;    // channel number
    int iWndIndex = -1; // -1: the main window chooses
    int iResult = 0;    // talk mode
    QString strParam1;  // device serial
    QString strParam2;  // title of a time-line event list
    QString strParam3;  // channel id
};

Q_DECLARE_METATYPE(stCmd)
