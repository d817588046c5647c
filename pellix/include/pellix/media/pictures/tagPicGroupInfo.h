#pragma once

#include "pellix/PellixExport.h"

#include <QList>

namespace Pellix {

// One page (or group part) of a picture list: which pictures, in what grid.
struct PELLIX_EXPORT tagPicGroupInfo {
    int iPageNO = -1;
    int iHorGap = 0;
    int iVerGap = 0;
    int iCount = 0;
    int iPerRow = 0;
    int iRows = 0;
    QList<unsigned int> listLsh;
};

}  // namespace Pellix
