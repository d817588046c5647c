#pragma once

#include "pellix/PellixExport.h"

#include <QString>

namespace Pellix {

// One legend entry: a text and a colour (QRgb; only red, green and blue count).
struct TitleBar {
    TitleBar(QString name, const unsigned int& color) : strName(std::move(name)), uiColor(color) {}
    QString strName;
    unsigned int uiColor;
};

}  // namespace Pellix
