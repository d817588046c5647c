// Mouse event kinds that a play window and its surfaces report.
#pragma once

#include <QMetaType>

enum SINGLEMOUSEEVENT {
    MOUSE_LEFT_PRESS = 2,
    MOUSE_RIGHT_PRESS = 3,
    MOUSE_DOUBLE_CLICK = 4,
    MOUSE_ENTER = 5,
    MOUSE_LEAVE = 6,
    MOUSE_MOVE = 7,
    ZOOM_AT_MAX = 100,
    ZOOM_AT_MIN = 101
};

Q_DECLARE_METATYPE(SINGLEMOUSEEVENT)
