// Change of a fisheye view.
#pragma once

#include <QMetaType>

struct stFisheyeParam {
    float fPan = 0.0f;
    float fTilt = 0.0f;
    float fZoom = 0.0f;
};

Q_DECLARE_METATYPE(stFisheyeParam)
