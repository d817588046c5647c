#pragma once

#include "pellix/PellixExport.h"

#include <QList>
#include <QStringList>

namespace Pellix {

// One part of a picture group on one page: where its grid sits in the group
// box and which of the group's pictures it holds.
struct PELLIX_EXPORT tagGroupPicInfo {
    bool bShowTitle = true;
    unsigned int uGroupLsh = 0;
    // From 1; 0 for a group hidden by ShowCurGroup.
    int iPageNO = -1;
    int iX = 0;
    int iY = 0;
    int iHeight = 0;
    // The numbers the part's grid gave its pictures when it was built.
    QList<unsigned int> listLsh;
    QStringList listPaths;
};

}  // namespace Pellix
