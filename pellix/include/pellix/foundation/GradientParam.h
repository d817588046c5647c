#pragma once

#include "pellix/PellixExport.h"

#include <QColor>
#include <QMetaType>

namespace Pellix {

// One stop of a bar's colour gradient.
struct PELLIX_EXPORT GradientParam {
    double dPosition = 0;  // 0.0 to 1.0
    QColor color;
};

}  // namespace Pellix

Q_DECLARE_TYPEINFO(Pellix::GradientParam, Q_MOVABLE_TYPE);
