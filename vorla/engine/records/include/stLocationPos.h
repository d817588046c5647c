// Shown part of a digitally zoomed picture, as fractions of its size.
#pragma once

#include <QMetaType>

struct stLocationPos {
    float fLeft = 0.0f;
    float fTop = 0.0f;
    float fRight = 0.0f;
    float fBottom = 0.0f;
};

Q_DECLARE_METATYPE(stLocationPos)
