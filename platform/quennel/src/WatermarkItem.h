#pragma once

#include <QColor>
#include <QString>

namespace quennel {

struct WatermarkItem {
    int x = 0;
    int y = 0;
    QString text;
    QColor color = Qt::white;
    float transparency = 0.4f;
    int fontSize = 20;
};

} // namespace quennel
