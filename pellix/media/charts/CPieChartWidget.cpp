/*
 * Paints a list of coloured, valued elements in one of three styles chosen by m_eDrawStyle: a ring
 * with a white centre and optional value labels, a pie with a legend table and total beside it, or
 * a half-circle gauge with equal sectors and needles. The setters store the list, style or label
 * type and call update(), and paintEvent dispatches to the matching DrawStyle method. resizeEvent
 * caches m_iSide, the square side that the ring and legend styles check before painting. Angles
 * come from PieChartGeometry and follow QPainter's convention: sixteenths of a degree,
 * counter-clockwise from three o'clock.
 */
#include "pellix/media/charts/CPieChartWidget.h"

#include "PieChartGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace Pellix {

CPieChartWidget::CPieChartWidget(QWidget* parent) : QWidget(parent) {}

CPieChartWidget::~CPieChartWidget() = default;

// Clearing first schedules a repaint that Qt merges with the one scheduled here, so a single paint
// shows the new list.
void CPieChartWidget::PrepareElements(const QList<PieChartStruct>& elements)
{
    ClearAllElements();
    m_elements = elements;
    update();
}

void CPieChartWidget::ClearAllElements()
{
    m_elements.clear();
    update();
}

// DrawStyleNone is refused, so once a style is set the widget cannot go back to painting nothing.
// m_iSide is recomputed only on resize, so it still reflects the style in effect at the last
// resize.
void CPieChartWidget::SetDrawStyle(const DrawStyle& style)
{
    if (style == DrawStyleNone || style == m_eDrawStyle)
        return;
    m_eDrawStyle = style;
    update();
}

void CPieChartWidget::SetTextDrawType(const DrawType& type)
{
    m_eTextDrawType = type;
    update();
}

double CPieChartWidget::CalcSum() const
{
    double sum = 0;
    for (const PieChartStruct& element : m_elements)
        sum += element.dValue;
    return sum;
}

// Legend style gives the pie the left half of the width: a 400x300 widget gets side min(200, 300)
// = 200 there, and min(400, 300) = 300 otherwise. An invalid size keeps the previous side.
void CPieChartWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!size().isValid())
        return;
    m_iSide = m_eDrawStyle == DrawStyleLegend ? std::min(width() / 2, height()) : std::min(width(), height());
}

void CPieChartWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    switch (m_eDrawStyle) {
    case DrawStyleRing:
        DrawStyle1();
        break;
    case DrawStyleLegend:
        DrawStyle2();
        break;
    case DrawStyleGauge:
        DrawStyle3();
        break;
    default:
        break;
    }
}

// Slices start at angle 0 and follow the element order, each filled with its element's colour and
// no outline; slice i pairs with m_elements[i] because Slices returns one slice per element.
void CPieChartWidget::DrawSlices(QPainter& painter, const QRectF& square)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(Qt::transparent));
    const auto slices = PieChartGeometry::Slices(m_elements, 0);
    for (int i = 0; i < slices.size(); ++i) {
        painter.setBrush(QColor(m_elements[i].uiColor));
        painter.drawPie(square, slices[i].start, slices[i].span);
    }
}

// The square is the shorter side less a 5 px margin, centred along the longer side: for 300x200
// with m_iSide 200 it is (55, 5, 190, 190), the hole diameter di is 190/3 ≈ 63.3, the outer radius
// ro is 95 and the inner radius ri is about 31.7.
void CPieChartWidget::DrawStyle1()
{
    if (m_elements.isEmpty() || m_iSide < 1)
        return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QRectF square = h < w ? QRectF((w - m_iSide) / 2.0 + 5, 5, m_iSide - 10, m_iSide - 10)
                                : QRectF(5, (h - m_iSide) / 2.0 + 5, m_iSide - 10, m_iSide - 10);
    const double di = (m_iSide - 10) * 0.3333333333333333;
    const double ro = m_iSide / 2 - 5;
    const double ri = di / 2;
    DrawSlices(painter, square);
    const QRectF hole(square.center() - QPointF(di / 2, di / 2), QSizeF(di, di));
    painter.setBrush(Qt::white);
    // 5760 sixteenths is a full turn, so the white disc covers the slices' centre and leaves a
    // ring.
    painter.drawPie(hole, 0, 5760);
    painter.setBrush(QColor(Qt::transparent));
    QPen outline(Qt::black, 1);
    outline.setJoinStyle(Qt::RoundJoin);
    painter.setPen(outline);
    // Outlines are drawn after the fills so that the white hole gets a border too.
    painter.drawEllipse(square);
    painter.drawEllipse(hole);
    if (m_eTextDrawType == DrawTypeNone)
        return;
    const QStringList labels = PieChartGeometry::RingLabels(m_elements, m_eTextDrawType);
    const auto slices = PieChartGeometry::Slices(m_elements, 0);
    double start = 0;
    // Labels sit halfway across the ring, about 63.3 px from the centre in the example above.
    const double r = (ri + ro) / 2;
    for (int i = 0; i < slices.size(); ++i) {
        // The span is rebuilt from the exact end angle rather than the truncated int span, so
        // label angles don't drift; theta is the slice's mid-angle in radians.
        const double span = slices[i].endDegrees * 16 - start;
        const double theta = (span / 2 + start) / 16 * 3.1415927 / 180;
        const double x = r * std::cos(theta) + square.center().x() - fontMetrics().horizontalAdvance(labels[i]) / 2;
        // y subtracts the sine because screen y grows downward; x was already shifted left by half
        // the text width so the label is centred on the point.
        const double y = square.center().y() - (ri + ro) * 0.5 * std::sin(theta);
        painter.drawText(qRound(x), qRound(y), labels[i]);
        start += span;
    }
}

// The pie takes the left 40% of the width and the legend the rest, laid out in units m of a tenth
// of that remainder. For 500x150, W is 200, the square is (30, 5, 140, 140) and m is 30.
void CPieChartWidget::DrawStyle2()
{
    if (m_elements.isEmpty() || m_iSide < 1)
        return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int W = int(w * 0.4);
    const QRectF square =
        h < W ? QRectF((W - h) / 2.0 + 5, 5, h - 10, h - 10) : QRectF(5, (h - W) / 2.0 + 5, W - 10, W - 10);
    DrawSlices(painter, square);
    const int m = int(w * 0.6 / 10);
    // Reference strings fix the name and value column widths, so the columns line up whatever the
    // element names are.
    const int nameW = fontMetrics().horizontalAdvance(QStringLiteral("UnConfigured"));
    const qreal valueW = QFontMetricsF(font()).horizontalAdvance(QStringLiteral("99999"));
    const auto rows = PieChartGeometry::LegendStyleRows(h, m_elements.size());
    const double left = square.right() + int(m / 2);
    auto valueText = [&](qint64 v) { return PieChartGeometry::ElideAbove(font(), QString::number(v), valueW); };
    // Each row starts from a fresh transform: the swatch, then the name 2m further right, then the
    // value after a name column at least 6m wide; values are truncated to integers.
    for (int n = 0; n < m_elements.size(); ++n) {
        painter.resetTransform();
        painter.translate(left, rows.rows[n]);
        painter.setPen(QColor(Qt::transparent));
        painter.setBrush(QColor(m_elements[n].uiColor));
        painter.drawRect(0, 0, 15, 15);
        painter.translate(2 * m, 0);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 100, 24), 0,
                         PieChartGeometry::ElideAbove(font(), m_elements[n].strName, std::min(nameW, 100)));
        painter.translate(std::max(nameW, 6 * m), 0);
        painter.drawText(QRect(0, 0, 50, 24), 0, valueText(qint64(m_elements[n].dValue)));
    }
    painter.resetTransform();
    painter.translate(left, rows.separator);
    painter.setPen(Qt::darkGray);
    painter.drawLine(0, 0, qRound(w * 0.6), 0);
    painter.resetTransform();
    painter.translate(left, rows.total);
    painter.setPen(Qt::black);
    painter.translate(2 * m, 0);
    painter.drawText(QRect(0, 0, 100, 24), 0, tr("Total"));
    painter.translate(std::max(nameW, 6 * m), 0);
    // The total sums the unrounded values and rounds once.
    painter.drawText(QRect(0, 0, 50, 24), 0, valueText(qRound64(CalcSum())));
    painter.resetTransform();
}

// Only the top half of the dial square gets painted, because the sectors add up to 180 degrees.
// For 400x300, u is 40, v is 30, R is min(160, 210) = 160 and the dial is (40, 60, 320, 320).
void CPieChartWidget::DrawStyle3()
{
    // An empty list has no sectors to share the dial between.
    if (m_elements.isEmpty())
        return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int u = w / 10;
    const int v = h / 10;
    const int R = std::min(4 * u, 7 * v);
    const QRect dial((w - 2 * R) / 2, 2 * v, 2 * R, 2 * R);
    const int N = m_elements.size();
    // Names run across the top in N equal columns of width w / N, each elided to fit after its 15
    // px swatch.
    const int c = w / N;
    for (int i = 0; i < N; ++i) {
        painter.setPen(QColor(Qt::transparent));
        painter.setBrush(QColor(m_elements[i].uiColor));
        painter.drawRect(i * c, 0, 15, 15);
        painter.setPen(Qt::black);
        painter.drawText(QRect(i * c + 16, 0, c - 16, 24), Qt::AlignHCenter,
                         fontMetrics().elidedText(m_elements[i].strName, Qt::ElideRight, c - 16));
    }
    painter.setPen(QColor(Qt::transparent));
    painter.setRenderHint(QPainter::Antialiasing);
    // Every element gets an equal sector whatever its value; with 3 elements each spans 960
    // sixteenths (60 degrees). start stays a double so the per-call truncation does not
    // accumulate.
    const double span = 1.0 / N * 180 * 16;
    double start = 0;
    for (const PieChartStruct& element : qAsConst(m_elements)) {
        painter.setBrush(QColor(element.uiColor));
        painter.drawPie(dial, int(start), int(span));
        start += span;
    }
    const int whiteEdge = 2 * R / 3;
    // The dial's sides are 2R and so always even, which means the centre always moves one pixel
    // right and down; QRect::center() rounds down for even sizes.
    const QPoint centre = dial.center() + QPoint(dial.width() % 2 ? 0 : 1, dial.height() % 2 ? 0 : 1);
    QRect white(0, 0, whiteEdge, whiteEdge);
    white.moveCenter(centre);
    painter.setBrush(Qt::white);
    painter.drawPie(white, 0, 5760);
    // The hub edge is a third of the white disc, made even. A QRect from (0, 0) to (k, k) is k + 1
    // wide, so with R 160 the disc edge 106 gives k 36 and a 37 px hub.
    int k = whiteEdge / 3;
    if (k % 2)
        ++k;
    QRect hub(QPoint(0, 0), QPoint(k, k));
    hub.moveCenter(centre);
    painter.setBrush(Qt::gray);
    painter.drawPie(hub, 0, 5760);
    // l is the needle's half-width at the hub, 9 px in the example. base is the square for its
    // rounded end, centred on the origin once the painter moves to the hub.
    const int l = hub.width() / 4;
    const QRect base(QPoint(-l, -l), QPoint(l, l));
    painter.setBrush(Qt::black);
    painter.translate(hub.center());
    for (double theta : PieChartGeometry::GaugeNeedles(m_elements)) {
        const double a = l * std::sin(theta) - 0.1;
        const double b = l * std::cos(theta) + 0.8;
        // The tip lies 10 px beyond the dial's rim along theta, with y negated for screen
        // coordinates; the two base corners lie on either side of the hub centre.
        const QPoint tip(int((R + 10) * std::cos(theta)), -int((R + 10) * std::sin(theta)));
        painter.drawConvexPolygon(QPolygon({tip, QPoint(int(-a), int(-b)), QPoint(int(a), int(b))}));
        // The half-disc starts 90 degrees after theta and spans 180, so it rounds off the back of
        // the needle, opposite the tip.
        painter.drawPie(base, int(theta * 180 / 3.141592653589793 * 16 + 1440), 2880);
    }
}

}  // namespace Pellix
