// Rectangle drawn on the video for 3D zoom, in 0..255 picture units.
#pragma once

#include <QMetaType>
#include <QString>

struct stPointFrame {
    QString strChannelId;
    int iStartX = 0;
    int iStartY = 0;
    int iEndX = 0;
    int iEndY = 0;
    bool bDirect = true; // which device request form the engine uses
};

Q_DECLARE_METATYPE(stPointFrame)
