/*
 * Free functions that turn element values, widget sizes and points into the angles, rectangles,
 * row positions and slice indexes the chart painters use. None keeps state, so each result depends
 * only on its arguments.
 */
#include "PieChartGeometry.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Pellix::PieChartGeometry {

namespace {
constexpr double kFullCircle16 = 360 * 16;
}

QVector<Slice> Slices(const QList<PieChartStruct>& elements, double start16)
{
    QVector<Slice> slices;
    double sum = 0;
    for (const PieChartStruct& element : elements)
        sum += element.dValue;
    for (const PieChartStruct& element : elements) {
        double value = element.dValue;
        // The test runs per element after sum is reset to 1, so only the first element becomes a
        // full slice and later ones keep their own values: all-zero values give 5760 and then zero
        // spans.
        if (sum < 0.01) {
            sum = 1;
            value = 1.0;
        }
        const double span = value / sum * kFullCircle16;
        // Values 1 and 2 give spans 1920 and 3840 and end angles 120 and 360.
        slices.append({int(start16), int(span), (start16 + span) / 16});
        start16 += span;
    }
    return slices;
}

QRectF HollowPieSquare(int style, int w, int h)
{
    // Styles 0, 1, 3 and 4 use the left half of the width, and 1 and 3 also reserve 40 px at the
    // top: style 1 in 400x240 gives the square (5, 40, 190, 190).
    const bool leftHalf = style == 0 || style == 1 || style == 3 || style == 4;
    const bool band = style == 1 || style == 3;
    const double W = leftHalf ? int(w * 0.5) : w;
    const double H = band ? h - 40 : h;
    if (style == 6) {
        if (W > H)
            return QRectF((W - H) / 2, 0, H, H);
        return QRectF(0, (H - W) / 2, W, W);
    }
    const double top = band ? 40 : 5;
    if (W > H)
        return QRectF((W - H) / 2 + 5, top, H - 10, H - 10);
    return QRectF(5, (H - W) / 2 + top, W - 10, W - 10);
}

double HollowHoleRadius(int style, int minSide)
{
    const double half = minSide / 2 - 5;
    switch (style) {
    case 2:
    case 4:
        return half / 1.5;
    case 6:
        return half * 0.51;
    default:
        return half / 2;
    }
}

QStringList HoleLines(const QString& content)
{
    const QStringList parts = content.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Empty parts are dropped; "a|b|c" gives a and c, and a single part gives that part and an
    // empty line.
    return {parts.isEmpty() ? QString() : parts.first(), parts.size() >= 2 ? parts.last() : QString()};
}

int HollowHitIndex(QPointF p, QPoint centre, double radius, const QList<double>& boundaries)
{
    const double distance = std::hypot(p.x() - centre.x(), p.y() - centre.y());
    if (distance > radius)
        return -1;
    const float dx = float(p.x() - centre.x());
    const float dy = float(-(p.y() - centre.y()));
    double angle = std::atan(dy / dx) * 180 / 3.1415926;
    if (dx < 0)
        angle += 180;
    // The angle is counter-clockwise from three o'clock with screen y flipped. After both shifts
    // it lies in [90, 450), so the boundaries must ascend within that range.
    if (angle < 90)
        angle += 360;
    // The exact centre gives no angle at all: it resolves to the first slice.
    if (std::isnan(angle))
        return 0;
    // Counts the boundaries strictly below the angle, so a point on a boundary belongs to the
    // slice that ends there: a point straight left is at 180, and boundaries 180, 300, 450 give 0.
    int index = 0;
    for (double boundary : boundaries) {
        if (!(boundary < angle))
            break;
        ++index;
    }
    return index;
}

QStringList RingLabels(const QList<PieChartStruct>& elements, int drawType)
{
    QStringList labels;
    if (drawType == 0)
        return labels;
    for (const PieChartStruct& element : elements)
        labels << (drawType == 1 && element.dValue > 0 ? QString::number(element.dValue, 'g', 6) : QString());
    return labels;
}

LegendRows LegendStyleRows(int h, int count)
{
    LegendRows rows;
    // Centres a 120 px block, clamped at the top: h 150 with 3 rows gives top 15, rows 39, 63 and
    // 87, separator 111 and total 115.
    rows.top = std::max(0, int((h - 120) / 2));
    for (int n = 0; n < count; ++n)
        rows.rows << rows.top + 24 + 24 * n;
    rows.separator = rows.top + 24 + 24 * count;
    rows.total = rows.top + 20 + 20 * (count + 1);
    return rows;
}

QVector<double> GaugeNeedles(const QList<PieChartStruct>& elements)
{
    QVector<double> needles;
    if (elements.isEmpty())
        return needles;
    const double span = 1.0 / elements.size() * 180 * 16;
    // Only elements whose value truncates to 1 get a needle, at the middle of their equal sector:
    // with 4 elements, element 0 points at 22.5 degrees.
    for (int i = 0; i < elements.size(); ++i)
        if (int(elements[i].dValue) == 1)
            needles << (2 * i + 1) * span * 3.141592653589793 / 5760;
    return needles;
}

QString ElideAbove(const QFont& font, const QString& text, qreal limit)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= limit) {
        return text;
    }
    return metrics.elidedText(text, Qt::ElideRight, limit);
}

QRect FitLineHeight(const QRect& box, const QFont& font)
{
    const int line = QFontMetrics(font).height();
    return line > box.height() ? QRect(box.x(), box.y(), box.width(), line) : box;
}

}  // namespace Pellix::PieChartGeometry
