// One selectable video quality of a channel.
#pragma once

#include <QString>

struct stVideoQualityInfo {
    int iVideoLevel = 0;
    int iStreamType = 0;
    QString strVideoQualityName;
};
