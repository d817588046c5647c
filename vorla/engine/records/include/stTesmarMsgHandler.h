// Declared for the cloud-stream SDK's messages; carried by a signal nobody emits.
#pragma once

#include <QMetaType>
#include <QString>

struct stTesmarMsgHandler {
    QString strSession;
    int iMsgType = 0;
    int iErrorCode = 0;
    QString strJson;
    int iValue = 0;
};

Q_DECLARE_METATYPE(stTesmarMsgHandler)
