// Picture parameters of one channel.
#pragma once

#include <QMetaType>
#include <QString>

struct stVideoParam {
    QString channelId;
    int brightness = 60;
    int contrast = 60;
    int saturation = 60;
};

Q_DECLARE_METATYPE(stVideoParam)
