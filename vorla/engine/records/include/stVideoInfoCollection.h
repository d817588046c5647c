// Play statistics and errors reported to the page.
#pragma once

#include <QMetaType>
#include <QString>

// Error part of a collection, held by value, so copying the collection copies it.
struct stVideoInfoError {
    QString strSdkVersion; // "lq_sdk_version"
    QString strDeviceModel;
    QString strDeviceSerial;
    QString strErrorMsg;
    int iPlayType = 0;
    int iChannelNo = 0;
    int iErrorCode = 0;
};

struct stVideoInfoStream {
    QString strLqVersion;
    int iTermType = 0;
    // Starts at -1 while the other numbers here start at 0; the records tests check this default.
    int iVideoLevel = -1;
    int iDeviceType = 0;
    QString strDeviceModel;
    QString strDeviceSerial;
    QString strCameraNo;
    int iFunType = 0; // 0 or 1: "fun_type" 10 or 20
    int iInfoTime = 0;
    int iLeadTime = 0;
    int iStreamTime = 0;
    int iDecodeTime = 0;
};

// Both nested parts are members, and the metatype declaration below lets the whole record, nested
// parts included, travel in a QVariant.
struct stVideoInfoCollection {
    QString strLc;
    QString strEty;
    QString strRt;
    QString strEt;
    QString strV;
    int iValue = 0;
    stVideoInfoError stError;
    stVideoInfoStream stStream;
};

Q_DECLARE_METATYPE(stVideoInfoCollection)
