#pragma once

#include "pellix/media/charts/PieChartStruct.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <QVector>

// Geometry the pie painters draw with; tests check the same numbers.
namespace Pellix::PieChartGeometry {

// One drawn slice: start and extent in sixteenths of a degree as drawn
// (truncated), and its end angle in degrees as accumulated.
struct Slice {
    int start = 0;
    int span = 0;
    double endDegrees = 0;
};

// Slices from a start angle (sixteenths). A sum below 0.01 counts as 1 and
// the first element as 1, on a copy: the stored values stay as they are.
QVector<Slice> Slices(const QList<PieChartStruct>& elements, double start16);

// Pie square of a hollow-chart style (0..6) in a w x h widget.
QRectF HollowPieSquare(int style, int w, int h);
// Radius of the white hole for a style and the widget's smaller side.
double HollowHoleRadius(int style, int minSide);
// The two hole lines of a content: first part and last part, split at "|".
QStringList HoleLines(const QString& content);
// Slice index under p for the ring recorded at radius with its end angles;
// -1 outside the radius.
int HollowHitIndex(QPointF p, QPoint centre, double radius, const QList<double>& boundaries);

// Ring style of CPieChartWidget: the text of each slice.
QStringList RingLabels(const QList<PieChartStruct>& elements, int drawType);
// Legend style: rows' y, the separator's y and the total row's y.
struct LegendRows {
    int top = 0;
    QVector<int> rows;
    int separator = 0;
    int total = 0;
};
LegendRows LegendStyleRows(int h, int count);
// `text` as drawn in `font` within `limit` pixels: whole when its exact
// width fits, else elided at the right. Integer widths round a name that
// fits to one pixel too narrow and elide it.
QString ElideAbove(const QFont& font, const QString& text, qreal limit);
// A text box at least as tall as the font's line: a nominal box shorter
// than a large font cuts the lower part of its digits.
QRect FitLineHeight(const QRect& box, const QFont& font);
// Gauge style: needle angles (radians, counter-clockwise from three o'clock).
QVector<double> GaugeNeedles(const QList<PieChartStruct>& elements);

}  // namespace Pellix::PieChartGeometry
