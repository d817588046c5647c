#pragma once

#include "pellix/PellixExport.h"

#include <QIcon>
#include <QString>

namespace Pellix {

// A command button every title bar of a picture group carries.
struct PELLIX_EXPORT tagTitleBtnInfo {
    // Reported with the group when the button is clicked.
    int iRole = 0;
    QString strText;
    QString strTips;
    QIcon icon;
    bool bEnabled = true;
};

}  // namespace Pellix
