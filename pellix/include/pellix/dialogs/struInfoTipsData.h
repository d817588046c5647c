#pragma once

#include <QMetaType>
#include <QString>

class QWidget;

namespace Pellix {

// One tip of the bottom-right notice. Kinds: 0 text, 1 picture file, 2 video
// file, 3 CSV report, 4 PDF report (strInfo is the file's full path for 1-4).
struct struInfoTipsData {
    QString strInfo;
    int iType = 0;
    QWidget* pFollowWidget = nullptr;  // not owned: the notice follows its window's screen
    bool bMark = false;                // takes part in the repeat test only
    bool bFollowFlag = false;          // recorded by the notice, nothing depends on it
};
using InfoTipsData = struInfoTipsData;

}  // namespace Pellix

Q_DECLARE_METATYPE(Pellix::struInfoTipsData)
