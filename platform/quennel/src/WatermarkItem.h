#pragma once

#include "quennel/Quennel.h"

#include <QColor>
#include <QString>

#include <vector>

namespace quennel {

struct WatermarkItem {
    int x = 0;
    int y = 0;
    QString text;
    QColor color = Qt::white;
    float transparency = 0.4f;
    int fontSize = 20;
};

// The caller's item records; empty texts are left out, a font size outside
// 1-511 becomes 20.
std::vector<WatermarkItem> WatermarkItemsFrom(const QN_WATERMARK_ITEM *items, int count);

} // namespace quennel
