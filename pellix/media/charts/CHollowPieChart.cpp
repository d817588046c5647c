/*
 * Paints a ring chart in one of seven styles and reports clicks on its slices. PrepareElements
 * stores the elements and schedules a repaint. paintEvent then has DrawRing fill the coloured ring
 * and its white hole, and calls the style's painter through a member-function table to add a
 * title, legend rows or hole text. The title, content and exception setters only store values and
 * schedule no repaint. resizeEvent keeps m_iMinSide, which sizes the hole and gates painting; in
 * Style7, DrawRing records the radius and slice end angles that mouseReleaseEvent uses to find the
 * clicked slice.
 */
#include "pellix/media/charts/CHollowPieChart.h"

#include "PieChartGeometry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace Pellix {

namespace {

// Qt counts angles in sixteenths of a degree counter-clockwise from 3 o'clock, so 1440 is 90
// degrees and the slices start at the top.
constexpr double kTwelveOClock16 = 1440;
// Sample strings whose measured widths cap elision: the long one for titles and legend names, the
// short one for Style4 names, and the number one for a five-digit value.
const QString kLongSample = QStringLiteral("UnConfiguredUnConfiguredUnConfigured");
const QString kShortSample = QStringLiteral("UnConfigured");
const QString kNumberSample = QStringLiteral("99999");

QFont Font(const QString& family, int points)
{
    QFont font(family);
    font.setPointSize(points);
    return font;
}

// Elided in the font it is drawn in, and only when it does not fit: neither
// its width nor the room left before the chart's right edge (a legend beside
// the ring of a narrow chart would run past it).
void DrawElided(QPainter& painter, const QRect& box, const QString& text, qreal width, int flags = 0)
{
    const qreal left = painter.transform().map(QPointF(box.topLeft())).x();
    const qreal room = painter.device() ? painter.device()->width() - left : width;
    // Example: on a 300 px wide widget, a box translated to x 250 with width 100 is elided to 50
    // px.
    painter.drawText(box, flags, PieChartGeometry::ElideAbove(painter.font(), text, std::min(width, room)));
}

}  // namespace

CHollowPieChart::CHollowPieChart(QWidget* parent) : CWidget(parent) {}

CHollowPieChart::~CHollowPieChart() = default;

void CHollowPieChart::PrepareElements(const QList<PieChartStruct>& elements)
{
    ClearAllElements();
    m_elements = elements;
    update();
}

void CHollowPieChart::ClearAllElements()
{
    m_elements.clear();
    update();
}

void CHollowPieChart::SetExceptionItems(const QVector<int>& items) { m_exceptionItems = items; }

void CHollowPieChart::SetTitle(QString title) { m_strTitle = std::move(title); }

void CHollowPieChart::SetContent(QString content) { m_strContent = std::move(content); }

void CHollowPieChart::SetDrawStyle(DrawStyle style)
{
    // A new style drops the Style7 radius and boundaries, so clicks are not matched against an old
    // ring until a Style7 paint refills them.
    if (style != m_eStyle) {
        m_boundaries.clear();
        m_dRadius = 0.0;
    }
    m_eStyle = style;
}

double CHollowPieChart::CalcSum() const
{
    double sum = 0;
    for (const PieChartStruct& element : m_elements)
        sum += element.dValue;
    return sum;
}

void CHollowPieChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (size().isValid())
        m_iMinSide = std::min(width(), height());
}

void CHollowPieChart::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Nothing is painted without elements, before a resize gives a side of at least 1, or for a
    // style outside Style1 to Style7; the range check guards the table lookup below.
    if (m_elements.isEmpty() || m_iMinSide < 1 || m_eStyle < Style1 || m_eStyle > Style7)
        return;
    QPainter painter(this);
    DrawRing(painter, m_eStyle);
    using Painter = void (CHollowPieChart::*)(QPainter&);
    // The table is indexed by the style value, so its order must follow the DrawStyle enumerators.
    static const Painter painters[] = {&CHollowPieChart::DrawingStyle1, &CHollowPieChart::DrawingStyle2,
                                       &CHollowPieChart::DrawingStyle3, &CHollowPieChart::DrawingStyle4,
                                       &CHollowPieChart::DrawingStyle5, &CHollowPieChart::DrawingStyle6,
                                       &CHollowPieChart::DrawingStyle7};
    (this->*painters[m_eStyle])(painter);
    painter.resetTransform();
}

void CHollowPieChart::DrawRing(QPainter& painter, int style)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(Qt::transparent));
    m_pieSquare = PieChartGeometry::HollowPieSquare(style, width(), height());
    const auto slices = PieChartGeometry::Slices(m_elements, kTwelveOClock16);
    if (style == Style7) {
        m_dRadius = m_pieSquare.width() / 2;
        m_boundaries.clear();
    }
    for (int i = 0; i < slices.size(); ++i) {
        // slices[i] is taken to belong to m_elements[i]: its colour fills that slice, and in
        // Style7 its end angle is appended in the same order, so a boundary's position is the
        // element's index.
        painter.setBrush(QColor(m_elements[i].uiColor));
        painter.drawPie(m_pieSquare, slices[i].start, slices[i].span);
        if (style == Style7)
            m_boundaries.append(slices[i].endDegrees);
    }
    // The hole radius depends on the style and the smaller widget side; the hole is centred on the
    // ring's square and filled white over 5760 sixteenths, the full circle.
    const double rh = PieChartGeometry::HollowHoleRadius(style, m_iMinSide);
    const QRectF hole(m_pieSquare.center() - QPointF(rh, rh), QSizeF(2 * rh, 2 * rh));
    painter.setBrush(Qt::white);
    painter.drawPie(hole, 0, 5760);
    painter.drawEllipse(hole);
}

void CHollowPieChart::DrawHoleLines(QPainter& painter, QPointF origin, const QFont& first, const QFont& second,
                                    const QRect& firstBox, const QRect& secondBox, const QColor& secondColor)
{
    const int width = fontMetrics().horizontalAdvance(kNumberSample);
    const QStringList lines = PieChartGeometry::HoleLines(m_strContent);
    // Boxes grow to their fonts' line height; a second line under the first
    // moves down with it, and the pair stays centred where it was placed.
    const QRect top = PieChartGeometry::FitLineHeight(firstBox, first);
    QRect bottom = PieChartGeometry::FitLineHeight(secondBox, second);
    const bool stacked = secondBox.top() >= firstBox.bottom();
    if (stacked) {
        // Example: boxes (0,0,50,25) and (0,25,50,25) are stacked. If the top box grows to 30 and
        // the bottom to 28, the bottom moves to y 30 and ends at 57 instead of 49, so grown is 8
        // and the origin rises by 4.
        bottom.moveTop(secondBox.top() + top.height() - firstBox.height());
    }
    const int grown = stacked ? bottom.bottom() - secondBox.bottom() : top.height() - firstBox.height();
    painter.resetTransform();
    painter.translate(origin - QPointF(0, grown / 2));
    painter.setPen(Qt::black);
    painter.setFont(first);
    // Elided in the large font it is drawn in: the sample's width in the
    // widget font would cut "100", so a line may fill its box.
    DrawElided(painter, top, lines[0], std::max(width, top.width()));
    painter.setFont(second);
    painter.setPen(secondColor);
    DrawElided(painter, bottom, lines[1], std::max(width, bottom.width()));
    painter.setPen(Qt::black);
}

// Rows are 24 px apart from origin. Each row gets a 15 px marker: a filled square, or a coloured
// disc with a white disc inset by whiteInset. Then comes the name at nameOffset and, when values
// is true, the value valueOffset further right.
void CHollowPieChart::DrawRingLegend(QPainter& painter, QPointF origin, int nameOffset, int nameWidth, int nameBox,
                                     int valueOffset, bool squareMarker, int whiteInset, bool values)
{
    for (int n = 0; n < m_elements.size(); ++n) {
        const PieChartStruct& element = m_elements[n];
        painter.resetTransform();
        painter.translate(origin + QPointF(0, 24 * n));
        painter.setPen(QColor(Qt::transparent));
        painter.setBrush(QColor(element.uiColor));
        if (squareMarker) {
            painter.drawRect(0, 0, 15, 15);
        } else {
            painter.drawEllipse(0, 0, 15, 15);
            painter.setBrush(Qt::white);
            painter.drawEllipse(whiteInset, whiteInset, 15 - 2 * whiteInset, 15 - 2 * whiteInset);
        }
        painter.setPen(Qt::black);
        painter.translate(nameOffset, 0);
        // Values are shown truncated toward zero to a whole number.
        const QString value = QString::number(qint64(element.dValue));
        // A value is drawn whole: near the chart's right edge it moves left
        // to end there, and the name before it gives way.
        const qreal nameLeft = painter.transform().map(QPointF(0, 0)).x();
        const QFontMetricsF metrics(painter.font());
        const qreal sampleWidth = metrics.horizontalAdvance(kNumberSample);
        // Capping at the sample width keeps a very long number from pushing the value further
        // left; such a number is elided to that width instead.
        const qreal valueWidth = std::min(metrics.horizontalAdvance(value), sampleWidth);
        // Example: widget 400 px wide, name starting at 300, value 40 px wide. The value may start
        // at most 60 px in, so with valueOffset 100 it moves to 60 and the name is elided to at
        // most 56 px.
        const qreal valueLeft = std::min<qreal>(valueOffset, width() - nameLeft - valueWidth);
        DrawElided(painter, QRect(0, 0, nameBox, 24), element.strName,
                   values && valueLeft < valueOffset ? std::min<qreal>(nameWidth, valueLeft - 4) : nameWidth);
        if (values) {
            painter.translate(valueLeft, 0);
            DrawElided(painter, QRect(0, 0, 50, 24), value, sampleWidth);
        }
    }
}

void CHollowPieChart::DrawingStyle1(QPainter& painter)
{
    const int m = int(width() * 0.5 / 10);
    const QFont title = Font(QStringLiteral("Segoe UI Semibold"), 13);
    painter.resetTransform();
    painter.translate(m_pieSquare.right() + m, m_pieSquare.top() - 3);
    painter.setFont(title);
    painter.setPen(QColor(51, 51, 51));
    const int titleWidth =
        std::min(QFontMetrics(title).horizontalAdvance(QStringLiteral("UnConfiguredUnConfiguredUnConf")), 200);
    DrawElided(painter, QRect(0, 0, 300, 24), m_strTitle, titleWidth, Qt::AlignTop);
    const QFont rows = Font(QStringLiteral("Segoe UI"), 10);
    painter.setFont(rows);
    // The row block, 120 px tall, is centred vertically, and rows start 24 px below its top; m,
    // used for gaps, is 5% of the widget width.
    const int top = std::max(0, int((height() - 120) / 2));
    // Each row's value column follows its own full name width; a name is
    // elided only when wider than 100 px.
    for (int n = 0; n < m_elements.size(); ++n) {
        const int nameWidth = qCeil(QFontMetricsF(rows).horizontalAdvance(m_elements[n].strName));
        QList<PieChartStruct> one{m_elements[n]};
        // Swapping in a one-element list makes DrawRingLegend draw only this row, with its own
        // value column. Its row counter is then 0, hence the 24 * n in the origin. The second swap
        // restores m_elements for the next paint and hit testing, so the pair must stay together.
        std::swap(one, m_elements);
        DrawRingLegend(painter, QPointF(m_pieSquare.right() + m, top + 24 + 24 * n), 25, 100, 100,
                       std::max(nameWidth + 10, 2 * m), false, 3, true);
        std::swap(one, m_elements);
    }
}

void CHollowPieChart::DrawingStyle2(QPainter& painter)
{
    const int m = int(width() * 0.5 / 10);
    const QPointF c = m_pieSquare.center();
    // Both hole lines are 15 pt black in a 50 by 50 box centred on the ring; the title runs along
    // the top from the ring's left edge, and the legend has square markers with names but no
    // values.
    DrawHoleLines(painter, c - QPointF(25, 25), Font(QStringLiteral("Segoe UI"), 15),
                  Font(QStringLiteral("Segoe UI"), 15), QRect(0, 0, 50, 25), QRect(0, 25, 50, 25), Qt::black);
    const int elide = std::min(fontMetrics().horizontalAdvance(kLongSample), 200);
    painter.resetTransform();
    painter.translate(m_pieSquare.left(), 0);
    painter.setFont(Font(QStringLiteral("Segoe UI"), 13));
    DrawElided(painter, QRect(0, 0, 300, 24), m_strTitle, elide);
    painter.setFont(font());
    const int top = std::max(0, int((height() - 96) / 2));
    DrawRingLegend(painter, QPointF(m_pieSquare.right() + int(m / 2), top + 24), m, elide, 250, 0, true, 0, false);
}

void CHollowPieChart::DrawingStyle3(QPainter& painter)
{
    // A 35 pt first line sits in a 60 px box with a 10 pt second line to its right. The second box
    // starts at y 30, above the first box's bottom at 59, so DrawHoleLines treats them as side by
    // side and centres by the first box's growth alone.
    DrawHoleLines(painter, m_pieSquare.center() - QPointF(40, 30), Font(QStringLiteral("Segoe UI"), 35),
                  Font(QStringLiteral("Segoe UI"), 10), QRect(0, 0, 60, 60), QRect(60, 30, 40, 30), Qt::black);
}

void CHollowPieChart::DrawingStyle4(QPainter& painter)
{
    const int m = int(width() * 0.5 / 10);
    const QFont titleFont = Font(QStringLiteral("Segoe UI Semibold"), 14);
    const QFontMetrics titleMetrics(titleFont);
    const int tw = titleMetrics.horizontalAdvance(m_strTitle);
    const int elide = std::min(fontMetrics().horizontalAdvance(kLongSample), 200);
    // The title is centred over the ring when it is narrower than the ring; otherwise it starts at
    // the ring's left edge.
    const double x =
        m_pieSquare.width() > tw ? m_pieSquare.left() + (m_pieSquare.width() - tw) / 2 : m_pieSquare.left();
    painter.resetTransform();
    painter.translate(x, 0);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    DrawElided(painter, QRect(0, 0, tw, 24), m_strTitle, elide);
    painter.setFont(font());
    const int top = std::max(0, int((height() - 120) / 2));
    const int sample = fontMetrics().horizontalAdvance(kShortSample);
    // Ring markers are inset 2 px, names are capped at the smaller of the short sample's width and
    // 100 px, and values start at least 2m in.
    DrawRingLegend(painter, QPointF(m_pieSquare.right() + int(m / 2), top + 24), 2 * m, std::min(sample, 100), 100,
                   std::max(sample, 2 * m), false, 2, true);
}

void CHollowPieChart::DrawingStyle5(QPainter& painter)
{
    const int m = int(width() * 0.5 / 10);
    // The second hole line is grey; the title sits 10 px above the legend block, both 2m right of
    // the ring, with ring markers and no values.
    DrawHoleLines(painter, m_pieSquare.center() - QPointF(25, 25), Font(QStringLiteral("bold"), 17),
                  Font(QStringLiteral("Segoe UI Semibold"), 12), QRect(0, 0, 50, 25), QRect(0, 25, 50, 25),
                  QColor(102, 102, 102));
    const int top = std::max(0, int((height() - 96) / 2));
    const int elide = std::min(fontMetrics().horizontalAdvance(kLongSample), 200);
    painter.resetTransform();
    painter.translate(m_pieSquare.right() + 2 * m, top - 10);
    painter.setFont(Font(QStringLiteral("bold"), 14));
    DrawElided(painter, QRect(0, 0, 300, 24), m_strTitle, elide);
    painter.setFont(font());
    DrawRingLegend(painter, QPointF(m_pieSquare.right() + 2 * m, top + 24), m, elide, 250, 0, false, 2, false);
}

void CHollowPieChart::DrawingStyle6(QPainter& painter)
{
    const QFont number = Font(QStringLiteral("Segoe UI"), 17);
    // Only m_strContent is drawn, as one 17 pt line centred on the ring.
    const QRect box = PieChartGeometry::FitLineHeight(QRect(0, 0, 50, 26), number);
    const int elide = fontMetrics().horizontalAdvance(kNumberSample);
    painter.resetTransform();
    painter.translate(m_pieSquare.center() - QPointF(25, box.height() / 2));
    painter.setFont(number);
    painter.setPen(Qt::black);
    DrawElided(painter, box, m_strContent, std::max(elide, box.width()));
}

// Adds nothing to the ring; this is the style whose ring DrawRing records for hit testing.
void CHollowPieChart::DrawingStyle7(QPainter&) {}

void CHollowPieChart::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Only left clicks are tested, against the widget's centre with the stored radius and
    // boundaries; a negative index means no slice was hit.
    const int index =
        PieChartGeometry::HollowHitIndex(event->localPos(), QPoint(width() / 2, height() / 2), m_dRadius, m_boundaries);
    if (index < 0)
        return;
    // Reports only whether the clicked slice is one of the exception items, not which one.
    emit SignalClickedException(m_exceptionItems.contains(index));
}

}  // namespace Pellix
