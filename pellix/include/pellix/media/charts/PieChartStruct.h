#pragma once

#include <QString>

namespace Pellix {

// One slice of a pie chart: name (legends), colour (QRgb, drawn opaque) and
// value (its share of the sum of all values).
struct PieChartStruct {
    QString strName;
    unsigned int uiColor = 0;
    double dValue = 0;
};

// Painter of CPieChartWidget: 0 ring with values, 1 pie with legend and
// total, 2 gauge; -1 leaves the style as it is.
enum DrawStyle { DrawStyleNone = -1, DrawStyleRing = 0, DrawStyleLegend = 1, DrawStyleGauge = 2 };
// Text on the ring style: 0 none, 1 each value.
enum DrawType { DrawTypeNone = 0, DrawTypeValue = 1 };

}  // namespace Pellix
