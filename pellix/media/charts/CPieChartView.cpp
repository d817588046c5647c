/*
 * Draws chosen model cells as a pie with a legend to its right, as a QAbstractItemView.
 * ReDrawChart stores the cells as persistent indexes with their header names. Painting, hit
 * testing, selection regions and slice angles each re-sum the current values through TotalOf, so
 * the chart follows later model changes. Only positive values get a slice, in list order
 * counter-clockwise from 3 o'clock, while the legend lists every valid cell whose value is zero or
 * more. updateGeometries sizes the disc from the widget height, and a right click opens a menu
 * that toggles value and percent labels.
 */
#include "pellix/media/charts/CPieChartView.h"

#include "pellix/foundation/CMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>
#include <QScrollBar>

#include <cmath>

namespace Pellix {

namespace {
// Slices no wider than this get their labels outside the disc, on a bent leader line.
constexpr double kThinSliceDegrees = 18;

// Summed from the rows as they are now: rows removed, reset or changed after
// the chart was set must not leave the slices a stale share of the disc.
double TotalOf(const QList<QPersistentModelIndex>& indexes)
{
    double total = 0;
    for (const QPersistentModelIndex& index : indexes) {
        const double value = index.isValid() ? index.data(Qt::DisplayRole).toDouble() : 0.0;
        // Zero and negative values are left out because they get no slice.
        if (value > 0)
            total += value;
    }
    return total;
}
}  // namespace

CPieChartView::CPieChartView(QWidget* parent)
    : QAbstractItemView(parent), m_iTotalSize(rect().height()), m_iPieSize(m_iTotalSize - 2 * m_iMargin)
{
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CPieChartView::~CPieChartView() = default;

double CPieChartView::ValueOf(const QPersistentModelIndex& index) const
{
    // A row removed from the model leaves an invalid index, which counts as 0.
    return index.isValid() ? index.data(Qt::DisplayRole).toDouble() : 0.0;
}

void CPieChartView::ReDrawChart(QList<QModelIndex> indexes, bool namesFromRows)
{
    m_indexes.clear();
    m_names.clear();
    for (const QModelIndex& index : indexes) {
        m_indexes.append(QPersistentModelIndex(index));
        const QAbstractItemModel* source = index.model();
        QString name;
        // A cell without a model still gets an empty name, so m_names stays parallel to m_indexes,
        // which the legend reads by position.
        if (source)
            name = namesFromRows ? source->headerData(index.row(), Qt::Vertical).toString()
                                 : source->headerData(index.column(), Qt::Horizontal).toString();
        m_names.push_back(name);
    }
    viewport()->update();
}

QVector<QPair<double, double>> CPieChartView::SliceAngles() const
{
    QVector<QPair<double, double>> slices;
    const double total = TotalOf(m_indexes);
    double start = 0;
    for (const QPersistentModelIndex& index : m_indexes) {
        const double value = ValueOf(index);
        // Example: values 1 and 3 give (0, 90) and (90, 270), each pair a start and a span in
        // degrees.
        if (value <= 0 || total <= 0)
            continue;
        const double slice = 360 * value / total;
        slices.append({start, slice});
        start += slice;
    }
    return slices;
}

int CPieChartView::LegendRowCount() const
{
    int count = 0;
    // Zero values are counted here although they get no slice, matching the rows that the legend
    // in paintEvent draws.
    for (const QPersistentModelIndex& index : m_indexes)
        if (index.isValid() && ValueOf(index) >= 0)
            ++count;
    return count;
}

QRect CPieChartView::visualRect(const QModelIndex& index) const
{
    const QRect rect = itemRect(index);
    return rect.isValid() ? rect.translated(-horizontalOffset(), -verticalOffset()) : rect;
}

void CPieChartView::scrollTo(const QModelIndex& index, ScrollHint)
{
    const QRect area = viewport()->rect();
    const QRect rect = visualRect(index);
    // Scrolls just enough to bring the rect inside the viewport. On the right the step is capped
    // by the gap on the left, so a rect wider than the viewport keeps its left edge visible; the
    // scroll bar clamps the value to its range.
    if (rect.left() < area.left())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.left() - area.left());
    else if (rect.right() > area.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        std::min(rect.right() - area.right(), rect.left() - area.left()));
    if (rect.top() < area.top())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() - area.top());
    else if (rect.bottom() > area.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                      std::min(rect.bottom() - area.bottom(), rect.top() - area.top()));
    update();
}

QModelIndex CPieChartView::indexAt(const QPoint& point) const
{
    if (m_indexes.isEmpty())
        return QModelIndex();
    // Scroll values turn the point into content coordinates, where the disc's centre lies at half
    // of m_iTotalSize.
    const int wx = point.x() + horizontalScrollBar()->value();
    const int wy = point.y() + verticalScrollBar()->value();
    if (wx >= m_iTotalSize)
        return QModelIndex();
    const double cx = wx - m_iTotalSize / 2;
    // y is flipped so that up is positive, matching Qt's counter-clockwise angles; the exact
    // centre has no angle and counts as a miss.
    const double cy = m_iTotalSize / 2 - wy;
    const double d = std::sqrt(cx * cx + cy * cy);
    if (d == 0 || d > m_iPieSize / 2)
        return QModelIndex();
    // acos gives 0 to 180 degrees once the constant converts radians to degrees, and points below
    // the centre are mirrored to 180 to 360. Example: straight above gives 90, straight below
    // gives 270.
    double angle = std::acos(cx / d) * 57.29577951308232;
    if (cy < 0)
        angle = 360 - angle;
    const double total = TotalOf(m_indexes);
    double start = 0;
    for (const QPersistentModelIndex& index : m_indexes) {
        const double value = ValueOf(index);
        // Any value that gets past this check is positive, so total is positive too and the
        // division is defined.
        if (value <= 0)
            continue;
        const double slice = 360 * value / total;
        if (angle >= start && angle < start + slice)
            return index;
        start += slice;
    }
    return QModelIndex();
}

void CPieChartView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // An empty role list tells the base class that all roles may have changed.
    QAbstractItemView::dataChanged(topLeft, bottomRight, QVector<int>());
}

void CPieChartView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
}

void CPieChartView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

// Cells are never edited in place.
bool CPieChartView::edit(const QModelIndex&, EditTrigger, QEvent*) { return false; }

QModelIndex CPieChartView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    QModelIndex current = currentIndex();
    switch (cursorAction) {
    case MoveLeft:
    case MoveUp:
        // Left and up step to the previous row, stopping at 0. Right and down step to the next,
        // stopping at the last row under the current cell's parent. The column is kept, and other
        // actions leave the current cell as it is.
        current = model()->index(current.row() > 0 ? current.row() - 1 : 0, current.column(), rootIndex());
        break;
    case MoveRight:
    case MoveDown:
        current = current.row() < rows(current) - 1 ? model()->index(current.row() + 1, current.column(), rootIndex())
                                                    : model()->index(rows(current) - 1, current.column(), rootIndex());
        break;
    default:
        break;
    }
    viewport()->update();
    return current;
}

int CPieChartView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int CPieChartView::verticalOffset() const { return verticalScrollBar()->value(); }

bool CPieChartView::isIndexHidden(const QModelIndex&) const { return false; }

void CPieChartView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // itemRegion works in content coordinates, so the rect is shifted by the scroll offsets and
    // normalised before testing.
    const QRect contents = rect.translated(horizontalOffset(), verticalOffset()).normalized();
    int firstRow = INT_MAX, firstColumn = INT_MAX, lastRow = -1, lastColumn = -1;
    const int rowCount = model()->rowCount(rootIndex());
    const int columnCount = model()->columnCount(rootIndex());
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            // Every cell whose slice touches the rect widens the bounding block of rows and
            // columns, which is then selected as one range.
            if (!itemRegion(index).intersected(contents).isEmpty()) {
                firstRow = std::min(firstRow, row);
                lastRow = std::max(lastRow, row);
                firstColumn = std::min(firstColumn, column);
                lastColumn = std::max(lastColumn, column);
            }
        }
    }
    if (lastRow >= 0) {
        const QItemSelection selection(model()->index(firstRow, firstColumn, rootIndex()),
                                       model()->index(lastRow, lastColumn, rootIndex()));
        selectionModel()->select(selection, command);
    } else {
        // When nothing is hit, the command still reaches the selection model, with a range made of
        // invalid indexes.
        selectionModel()->select(QItemSelection(QModelIndex(), QModelIndex()), command);
    }
    update();
}

void CPieChartView::mousePressEvent(QMouseEvent* event)
{
    QAbstractItemView::mousePressEvent(event);
    m_origin = event->pos();
    // One rubber band is created on the first press and reused; each press restarts it as a
    // zero-size rect at the press point.
    if (!m_pRubberBand)
        m_pRubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_pRubberBand->setGeometry(QRect(m_origin, QSize()));
    m_pRubberBand->show();
    if (event->button() == Qt::RightButton)
        ShowMenu();
}

void CPieChartView::ShowMenu()
{
    CMenu menu;
    QAction* value = menu.addAction(m_bShowValue ? tr("Hide Value") : tr("Show Value"));
    // Action data 0 or 1 tells which flag the chosen entry toggles; the labels show the current
    // state, and dismissing the menu changes nothing.
    value->setData(0);
    QAction* percent = menu.addAction(m_bShowPercent ? tr("Hide Percent") : tr("Show Percent"));
    percent->setData(1);
    const QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    if (chosen->data().toInt() == 0)
        SetShowValueAndPercent(!m_bShowValue, m_bShowPercent);
    else
        SetShowValueAndPercent(m_bShowValue, !m_bShowPercent);
}

void CPieChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pRubberBand)
        m_pRubberBand->setGeometry(QRect(m_origin, event->pos()).normalized());
    QAbstractItemView::mouseMoveEvent(event);
}

void CPieChartView::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseReleaseEvent(event);
    if (m_pRubberBand)
        m_pRubberBand->hide();
    viewport()->update();
}

void CPieChartView::SetShowValueAndPercent(bool showValue, bool showPercent)
{
    m_bShowValue = showValue;
    m_bShowPercent = showPercent;
    viewport()->update();
}

void CPieChartView::getArcCenterXY(float x, float y, float width, float height, double startAngle, double endAngle,
                                   float& outX, float& outY)
{
    const float rx = width / 2;
    const float ry = height / 2;
    // This is the midpoint angle of the arc in radians, and y is subtracted because screen y grows
    // downward. Example: box (0,0,200,200) from 0 to 90 degrees gives a mid angle of 45 and a
    // point near (170.7, 29.3).
    const double mid = (startAngle + endAngle) / 2 * 3.141592653589793 / 180;
    outX = x + rx + rx * float(std::cos(mid));
    outY = y + ry - ry * float(std::sin(mid));
}

void CPieChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_indexes.isEmpty())
        return;
    QStyleOptionViewItem option = viewOptions();
    painter.setPen(option.palette.color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    painter.save();
    painter.translate(m_iMargin - horizontalOffset(), m_iMargin - verticalOffset());
    painter.drawEllipse(0, 0, m_iPieSize, m_iPieSize);
    const double total = TotalOf(m_indexes);
    double start = 0;
    for (const QPersistentModelIndex& index : qAsConst(m_indexes)) {
        const double value = ValueOf(index);
        if (value <= 0)
            continue;
        const double slice = 360 * value / total;
        painter.setBrush(QColor(index.data(kColorRole).toString()));
        // A slice covering the whole disc is drawn as an ellipse rather than as a pie.
        if (slice >= 360)
            painter.drawEllipse(0, 0, m_iPieSize, m_iPieSize);
        else
            painter.drawPie(0, 0, m_iPieSize, m_iPieSize, int(start * 16), int(slice * 16));
        if (m_bShowValue || m_bShowPercent) {
            const QString valueText = QString::number(value, 'g', 32);
            // Two significant digits: a third of the disc, 120 degrees, reads "33%".
            const QString percentText = QString::number(slice * 100 / 360, 'g', 2) + QStringLiteral("%");
            float ax = 0, ay = 0;
            getArcCenterXY(0, 0, m_iPieSize, m_iPieSize, start, start + slice, ax, ay);
            const int ix = int(ax), iy = int(ay);
            const double mid = start + slice / 2;
            // Wide slices are labelled halfway between the centre and the arc midpoint. The centre
            // is at half the pie size, so that x is ax / 2 + q, with q a quarter of the pie size.
            // The percent text goes one line lower when the value is also shown.
            const int q = int(m_iPieSize / 4);
            const int lineOffset = m_bShowValue ? metrics.height() : 0;
            const bool rightSide = mid <= 90 || mid > 270;
            QPoint end;
            // A thin slice gets a leader line. It runs 10 px diagonally toward its own side and
            // half, then 5 px further sideways. Its text starts at the line's end on the right
            // half and ends there on the left.
            if (slice <= kThinSliceDegrees) {
                const int sx = rightSide ? 1 : -1;
                const int sy = mid <= 180 ? -1 : 1;
                const QPoint elbow(ix + 10 * sx, iy + 10 * sy);
                end = QPoint(ix + 15 * sx, iy + 10 * sy);
                painter.drawLine(QPoint(ix, iy), elbow);
                painter.drawLine(elbow, end);
            }
            const int valueWidth = metrics.horizontalAdvance(valueText);
            if (m_bShowValue) {
                if (slice > kThinSliceDegrees)
                    painter.drawText(int(ax / 2 + q - valueWidth / 2), int(ay / 2 + q), valueText);
                else
                    painter.drawText(rightSide ? end : QPoint(end.x() - valueWidth, end.y()), valueText);
            }
            if (m_bShowPercent) {
                if (slice > kThinSliceDegrees)
                    painter.drawText(int(ax / 2 + q - metrics.horizontalAdvance(percentText) / 2),
                                     int(ay / 2 + q + lineOffset), percentText);
                else
                    painter.drawText(rightSide ? end.x() : end.x() - valueWidth, end.y() + lineOffset, percentText);
            }
        }
        start += slice;
    }
    painter.restore();
    // The legend starts 100 px right of the disc with rows 30 px apart; removed cells and negative
    // values are skipped, but zero values are listed.
    const int x0 = m_iMargin + m_iPieSize + 100;
    int y = m_iMargin + 20;
    for (int i = 0; i < m_indexes.size(); ++i) {
        const QPersistentModelIndex& index = m_indexes[i];
        const double value = ValueOf(index);
        if (!index.isValid() || value < 0)
            continue;
        painter.setBrush(QColor(index.data(kColorRole).toString()));
        painter.drawRoundedRect(x0, y, 20, 20, 5, 5);
        painter.drawText(x0 + 30, y + 13, m_names[size_t(i)] + QStringLiteral(" : "));
        painter.drawText(x0 + 220, y + 13, QString::number(value, 'g', 32));
        y += 30;
    }
}

void CPieChartView::resizeEvent(QResizeEvent*) { updateGeometries(); }

void CPieChartView::updateGeometries()
{
    m_iTotalSize = rect().height();
    m_iPieSize = m_iTotalSize - 2 * m_iMargin;
    horizontalScrollBar()->setPageStep(viewport()->width());
    // Content is taken to be twice the height wide, for the disc and legend, and as tall as the
    // widget. Example: height 300 and a viewport 400 wide give a horizontal range of 0 to 200.
    horizontalScrollBar()->setRange(0, std::max(0, 2 * m_iTotalSize - viewport()->width()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_iTotalSize - viewport()->height()));
}

void CPieChartView::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy); }

QRegion CPieChartView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            for (int column = range.left(); column <= range.right(); ++column)
                region += visualRect(model()->index(row, column, rootIndex()));
    }
    return region.isEmpty() ? QRegion(QRect()) : region;
}

QRect CPieChartView::itemRect(const QModelIndex& index) const
{
    if (!index.isValid() || !m_indexes.contains(QPersistentModelIndex(index)))
        return QRect();
    // A charted cell with a positive value claims the whole viewport and other cells get an empty
    // rect, so any selected slice makes visualRegionForSelection cover the whole viewport.
    return ValueOf(index) > 0 ? viewport()->rect() : QRect();
}

QRegion CPieChartView::itemRegion(const QModelIndex& index) const
{
    const double total = TotalOf(m_indexes);
    // Returns the slice as a polygon in content coordinates, walking the slices in drawing order
    // to find its start angle; cells that are not charted or not positive give an empty region.
    if (!index.isValid() || ValueOf(index) <= 0 || total <= 0)
        return QRegion();
    double start = 0;
    for (const QPersistentModelIndex& charted : m_indexes) {
        const double value = ValueOf(charted);
        if (value <= 0)
            continue;
        const double slice = 360 * value / total;
        if (charted == index) {
            const QPointF centre(m_iTotalSize / 2, m_iTotalSize / 2);
            QPainterPath path;
            path.moveTo(centre);
            path.arcTo(QRectF(m_iMargin, m_iMargin, m_iPieSize, m_iPieSize), start, slice);
            path.closeSubpath();
            return QRegion(path.toFillPolygon().toPolygon());
        }
        start += slice;
    }
    return QRegion();
}

int CPieChartView::rows(const QModelIndex& index) const { return model()->rowCount(model()->parent(index)); }

}  // namespace Pellix
