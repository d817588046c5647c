/*
 * Edits a grid layout read from an XML file: LoadLayoutElementConfig picks one layout by split
 * type and turns its items into elements, each a RectData that is either a single cell or a merged
 * block. A press, move and release drag between two cells merges every cell their bounding
 * rectangle touches into one block; MoveBack undoes merges, and Save writes the grid size and
 * element count back to the file. m_vecElements holds the current elements, m_vecMergeHistory each
 * merged block in order, m_vecUndoStack a snapshot of the elements before each merge made here,
 * and m_iLoadedMergeCount how many history entries came with the file. Init must run before a
 * layout is loaded or saved.
 */
#include "pellix/media/layouts/CConfigurableLayoutWidget.h"

#include "LayoutXmlReader.h"
#include "pellix/media/layouts/CGenericDS.h"
#include "pellix/media/layouts/CLayoutElementConfigMap.h"
#include "pellix/media/layouts/CWidgetLayoutMgr.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace Pellix {

namespace {

// Drags count only this far inside the widget's edges.
const int kDragInsetTopLeft = 10;
// Example: a 400 by 300 widget accepts drag points from (10, 10) to (379, 279).
const int kDragInsetBottomRight = 20;

// A stretch list of count entries, all 1, joined by commas: Ones(3) gives "1,1,1".
QString Ones(int count)
{
    QStringList ones;
    for (int i = 0; i < count; ++i) {
        ones.append(QStringLiteral("1"));
    }
    return ones.join(QLatin1Char(','));
}

}  // namespace

bool RectData::operator==(const RectData& other) const
{
    // Every field counts, the rect included, so removeOne, contains and RemoveElement match only
    // an exact copy of an element.
    return rect == other.rect && bMerged == other.bMerged && row == other.row && column == other.column &&
           rowSpan == other.rowSpan && columnSpan == other.columnSpan;
}

CConfigurableLayoutWidget::CConfigurableLayoutWidget(QWidget* parent)
    : QWidget(parent), m_pConfigs(new CLayoutElementConfigMap)
{
    // Tracking delivers moves with no button held, which drive the hover outline on merged blocks.
    setMouseTracking(true);
}

// Deleting the map also deletes every layout config it holds.
CConfigurableLayoutWidget::~CConfigurableLayoutWidget() { delete m_pConfigs; }

bool CConfigurableLayoutWidget::Init(const QString& path)
{
    // An empty path is refused before the stored path changes.
    if (path.isEmpty()) {
        return false;
    }
    m_strFilePath = path;
    return LoadConfig();
}

bool CConfigurableLayoutWidget::LoadConfig()
{
    // Cleared first because Clear deletes the configs and the old pointer would dangle.
    m_pCurrentConfig = nullptr;
    m_pConfigs->Clear();
    return LayoutXml::LoadFile(m_strFilePath, *m_pConfigs);
}

void CConfigurableLayoutWidget::GetLayoutConfigs(QVector<LayoutConfigStruct>& out)
{
    QVector<CLayoutElementConfig*> layouts;
    m_pConfigs->GetAll(layouts);
    for (const CLayoutElementConfig* layout : layouts) {
        out.append(LayoutConfigStruct{layout->GetLayoutName(), layout->GetLayoutSplitType()});
    }
}

void CConfigurableLayoutWidget::LoadLayoutElementConfig(const struSplitTypeData::SplitType& type)
{
    // Re-reads the file each time, so the loaded layout reflects the file and not edits made since
    // the last save.
    if (!LoadConfig()) {
        return;
    }
    m_pCurrentConfig = m_pConfigs->Find(type);
    // An unknown type leaves no current layout, so Save does nothing, while the previous elements
    // stay on screen.
    if (m_pCurrentConfig == nullptr) {
        return;
    }
    // A loaded layout starts from an empty grid: its cells are the only elements.
    m_vecElements.clear();
    m_vecMergeHistory.clear();
    m_vecUndoStack.clear();
    // Zero counts keep SetParam from adding filler cells, so only the file's items become
    // elements.
    m_iRowCount = 0;
    m_iColumnCount = 0;
    // The number of entries SplitStretch yields for each stretch text is the grid size, e.g. three
    // row entries and four column entries give a 3 by 4 grid.
    const int rows = LayoutXml::SplitStretch(m_pCurrentConfig->GetLayoutRowstretch()).size();
    const int columns = LayoutXml::SplitStretch(m_pCurrentConfig->GetLayoutColumnstretch()).size();
    SetParam(rows, columns);
    // Indices of the last row and column, zero-based.
    emit SignalSelectIndex(rows - 1, columns - 1);
    for (const struLayoutElementData& item : *m_pCurrentConfig->GetElementItems()) {
        RectData data;
        // Elements are built after SetParam so their rects use the cell size it just computed.
        data.rect = CellRect(item.row, item.column, item.rowSpan, item.columnSpan);
        data.bMerged = item.rowSpan > 1 || item.columnSpan > 1;
        data.row = item.row;
        data.column = item.column;
        data.rowSpan = item.rowSpan;
        data.columnSpan = item.columnSpan;
        m_vecElements.append(data);
        // Merged blocks from the file enter the history so MoveBack can later split them.
        if (data.bMerged) {
            m_vecMergeHistory.append(data);
        }
    }
    // Records whether the file's items cover each cell exactly once; CheckInvariants checks tiling
    // only when this held.
    m_bTiled = TilesGrid();
    // Set after SetParam, which zeroes it; when the history shrinks back to this size MoveBack
    // marks the grid unchanged.
    m_iLoadedMergeCount = m_vecMergeHistory.size();
    emit SignalStateChanged(false);
    update();
}

QRect CConfigurableLayoutWidget::CellRect(int row, int column, int rowSpan, int columnSpan) const
{
    // The one-pixel offset leaves room for the outline; e.g. with 100 by 80 cells, row 1, column 2
    // spanning two columns gives QRect(201, 81, 200, 80).
    return QRect(column * m_iCellWidth + 1, row * m_iCellHeight + 1, columnSpan * m_iCellWidth,
                 rowSpan * m_iCellHeight);
}

RectData CConfigurableLayoutWidget::UnitCell(int row, int column) const
{
    RectData cell;
    cell.rect = CellRect(row, column, 1, 1);
    cell.row = row;
    cell.column = column;
    cell.rowSpan = 1;
    cell.columnSpan = 1;
    return cell;
}

QVector<RectData> CConfigurableLayoutWidget::UnitCellsOf(const RectData& data) const
{
    QVector<RectData> cells;
    // Row by row: a block at (1, 2) spanning 2 by 2 yields (1,2), (1,3), (2,2), (2,3).
    for (int row = data.row; row < data.row + data.rowSpan; ++row) {
        for (int column = data.column; column < data.column + data.columnSpan; ++column) {
            cells.append(UnitCell(row, column));
        }
    }
    return cells;
}

void CConfigurableLayoutWidget::SetParam(int rows, int columns)
{
    // Counts outside 1..MAX_WND_NUM are ignored and nothing changes.
    if (rows <= 0 || columns <= 0 || rows > CWidgetLayoutMgr::MAX_WND_NUM || columns > CWidgetLayoutMgr::MAX_WND_NUM) {
        return;
    }
    // Two pixels are kept for the border: a 402-pixel-wide widget with 4 columns gets 100-pixel
    // cells; qMax keeps a tiny widget at zero rather than negative.
    m_iCellWidth = qMax(0, (rect().width() - 2) / columns);
    m_iCellHeight = qMax(0, (rect().height() - 2) / rows);
    // Clip what reaches past the new bounds, then fill every new position.
    QVector<RectData> kept;
    QVector<RectData> clipped;
    for (const RectData& element : qAsConst(m_vecElements)) {
        // An element whose origin falls outside the new grid is dropped.
        if (element.row >= rows || element.column >= columns) {
            continue;
        }
        if (element.row + element.rowSpan <= rows && element.column + element.columnSpan <= columns) {
            kept.append(element);
            continue;
        }
        // An element reaching past the new edge is cut back to it and re-flagged; clipped elements
        // move to the end of the list.
        RectData copy = element;
        copy.rowSpan = qMin(copy.rowSpan, rows - copy.row);
        copy.columnSpan = qMin(copy.columnSpan, columns - copy.column);
        copy.bMerged = copy.rowSpan > 1 || copy.columnSpan > 1;
        clipped.append(copy);
    }
    m_vecElements = kept + clipped;
    // Filler cells are added only when growing an existing grid, one for each position outside the
    // old bounds; e.g. 2 by 2 to 3 by 3 adds five cells, and shrinking adds none.
    if (m_iRowCount > 0 && m_iColumnCount > 0) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (row >= m_iRowCount || column >= m_iColumnCount) {
                    m_vecElements.append(UnitCell(row, column));
                }
            }
        }
    }
    // Every element is re-measured, since the cell size may have changed.
    for (RectData& element : m_vecElements) {
        element.rect = CellRect(element.row, element.column, element.rowSpan, element.columnSpan);
    }
    m_iRowCount = rows;
    m_iColumnCount = columns;
    update();
    // History and snapshots describe the previous grid, so they are dropped and the new grid
    // counts as unchanged.
    m_vecMergeHistory.clear();
    m_vecUndoStack.clear();
    m_iLoadedMergeCount = 0;
    emit SignalStateChanged(false);
}

RectData CConfigurableLayoutWidget::OrgRectContainPoint(const QPoint& point) const
{
    // In a copy, a merged block under the point is replaced by its unit cells, so the result is
    // the single cell under the point; a point outside every element gives a default RectData
    // whose rect is null.
    QVector<RectData> elements = m_vecElements;
    for (const RectData& element : m_vecElements) {
        if (element.bMerged && element.rect.contains(point)) {
            elements.removeOne(element);
            elements += UnitCellsOf(element);
        }
    }
    for (const RectData& element : qAsConst(elements)) {
        if (element.rect.contains(point)) {
            return element;
        }
    }
    return RectData();
}

QRect CConfigurableLayoutWidget::ConfigedRectContainPoint(const QPoint& point) const
{
    for (const RectData& element : m_vecElements) {
        if (element.bMerged && element.rect.contains(point)) {
            return element.rect;
        }
    }
    return QRect();
}

void CConfigurableLayoutWidget::ProcessDrawLogic()
{
    const RectData first = OrgRectContainPoint(m_pointPress);
    const RectData second = OrgRectContainPoint(m_pointCurrent);
    // A drag starting or ending outside every cell, or staying within one cell, merges nothing and
    // just clears the drag outline.
    if (first.rect.isNull() || second.rect.isNull() || first.rect == second.rect) {
        m_rectDrag = QRect();
        update();
        return;
    }
    // Snapshot taken before any change, so MoveBack can restore it.
    const QVector<RectData> before = m_vecElements;
    // Bounding rectangle of the two end cells; cells (0,0) and (1,2) give a 2 by 3 area.
    const QRect united = first.rect.united(second.rect);
    QVector<RectData> splitBlocks;
    for (const RectData& element : qAsConst(m_vecElements)) {
        // Merged blocks touching the area are split into unit cells first, so the new block
        // absorbs their cells; their cells outside the area stay as single cells.
        if (element.bMerged && element.rect.intersects(united)) {
            splitBlocks.append(element);
        }
    }
    for (const RectData& block : qAsConst(splitBlocks)) {
        RemoveElement(block);
    }
    // Row and column bounds of the cells inside the area give the block's origin and span: cells
    // from (0,0) to (1,2) give a 2 by 3 span.
    int minRow = m_iRowCount;
    int minColumn = m_iColumnCount;
    int maxRow = 0;
    int maxColumn = 0;
    QVector<RectData> rest;
    // Neighbouring cells outside the area do not intersect it, since a QRect's right and bottom
    // edges lie one pixel inside left+width and top+height.
    for (const RectData& element : qAsConst(m_vecElements)) {
        if (!element.rect.intersects(united)) {
            rest.append(element);
            continue;
        }
        minRow = qMin(minRow, element.row);
        minColumn = qMin(minColumn, element.column);
        maxRow = qMax(maxRow, element.row);
        maxColumn = qMax(maxColumn, element.column);
    }
    RectData merged;
    merged.rect = united;
    merged.bMerged = true;
    merged.row = minRow;
    merged.column = minColumn;
    merged.rowSpan = maxRow - minRow + 1;
    merged.columnSpan = maxColumn - minColumn + 1;
    rest.append(merged);
    m_vecElements = rest;
    update();
    // History and undo stack grow together for merges made here; the signal marks the grid as
    // modified.
    m_vecMergeHistory.append(merged);
    m_vecUndoStack.append(before);
    emit SignalStateChanged(true);
}

bool CConfigurableLayoutWidget::RemoveElement(const RectData& data)
{
    // A default RectData, as OrgRectContainPoint returns off the grid, has a null rect and is
    // refused.
    if (data.rect.isNull()) {
        return false;
    }
    for (int i = 0; i < m_vecElements.size(); ++i) {
        const RectData& element = m_vecElements.at(i);
        if (element.rect.isValid() && element == data) {
            const RectData removed = element;
            m_vecElements.remove(i);
            // The block gives way to its unit cells, appended at the end of the list.
            m_vecElements += UnitCellsOf(removed);
            return true;
        }
    }
    return false;
}

bool CConfigurableLayoutWidget::FindRectData(const RectData& data) const { return m_vecElements.contains(data); }

void CConfigurableLayoutWidget::MoveBack()
{
    // Nothing to undo once every merge, loaded ones included, has been undone.
    if (m_vecMergeHistory.isEmpty()) {
        return;
    }
    // A merge made in this session is undone by restoring the elements it replaced.
    if (!m_vecUndoStack.isEmpty()) {
        m_vecElements = m_vecUndoStack.takeLast();
    } else if (!RemoveElement(m_vecMergeHistory.last())) {
        // A block that came with the layout: undoing it splits it into cells.
        return;
    }
    // Popped only after a successful undo, so a failed split leaves the history intact.
    m_vecMergeHistory.removeLast();
    // Example: two loaded blocks and one merge give a history of 3; one MoveBack brings it back to
    // 2 and marks the grid unchanged.
    if (m_vecMergeHistory.size() == m_iLoadedMergeCount) {
        emit SignalStateChanged(false);
    }
    update();
}

void CConfigurableLayoutWidget::Save()
{
    // Marked unchanged only if the file was written.
    if (SaveConfig()) {
        emit SignalStateChanged(false);
    }
}

bool CConfigurableLayoutWidget::SaveConfig()
{
    if (m_pCurrentConfig == nullptr) {
        return false;
    }
    CGenericDS document;
    // The file is read again so its other layouts and fields are written back as they are.
    if (!document.LoadXML(m_strFilePath)) {
        return false;
    }
    const int count = document.GetChildrenCount();
    for (int i = 0; i < count; ++i) {
        CGenericDS config = document.GetChild(i);
        // Only top-level ElementConfig entries whose Name matches the current layout are touched.
        if (config.GetName() != QLatin1String("ElementConfig") ||
            config.GetChildByName(QStringLiteral("Name")).GetValue() != m_pCurrentConfig->GetLayoutName()) {
            continue;
        }
        // SetValue on a missing element does nothing: nothing is created.
        config.GetChildByName(QStringLiteral("WndSize")).SetValue(QString::number(m_vecElements.size()));
        // Each row and column gets stretch 1, whatever the file held before.
        config.GetChildByName(QStringLiteral("RowStretch")).SetValue(Ones(m_iRowCount));
        config.GetChildByName(QStringLiteral("ColumnStretch")).SetValue(Ones(m_iColumnCount));
    }
    // Written even when no entry matched; SaveXML fails if the text holds a character outside
    // GB2312.
    return document.SaveXML(m_strFilePath);
}

void CConfigurableLayoutWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    m_bDragging = true;
    // Both points start at the press, so a click without movement selects one cell and merges
    // nothing.
    m_pointPress = event->pos();
    m_pointCurrent = event->pos();
    m_rectHover = QRect();
}

void CConfigurableLayoutWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        const QRect area =
            rect().adjusted(kDragInsetTopLeft, kDragInsetTopLeft, -kDragInsetBottomRight, -kDragInsetBottomRight);
        // Positions outside the inset area are ignored, so the merge uses the last position that
        // was inside it.
        if (area.contains(event->pos())) {
            m_pointCurrent = event->pos();
            qDebug("%d, %d\n", event->pos().x(), event->pos().y());
            m_rectDrag = QRect(m_pointPress, event->pos());
        }
    } else {
        m_rectHover = ConfigedRectContainPoint(event->pos());
    }
    update();
}

void CConfigurableLayoutWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Dragging ends before the merge so the next paint shows hover, not the drag outline; the
    // merge uses the last accepted move position, not the release position.
    m_bDragging = false;
    ProcessDrawLogic();
}

void CConfigurableLayoutWidget::leaveEvent(QEvent* event)
{
    Q_UNUSED(event);
    m_rectHover = QRect();
    update();
}

void CConfigurableLayoutWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    const QPen gridPen(Qt::darkGray, 1, Qt::DashDotDotLine);
    const QPen mergePen(QColor(255, 0, 0, 255), 2, Qt::SolidLine);
    const QPen hoverPen(QColor(0, 0, 255, 255), 3, Qt::SolidLine);
    const QPen dragPen(QColor(0, 255, 0, 255), 1, Qt::DashDotDotLine);
    for (const RectData& element : qAsConst(m_vecElements)) {
        if (!element.rect.isValid()) {
            continue;
        }
        // A merged block shows its cell grid dashed under a red outline; plain cells get only the
        // dashed grid.
        if (element.bMerged) {
            painter.setPen(gridPen);
            for (const RectData& cell : UnitCellsOf(element)) {
                painter.drawRect(cell.rect);
            }
            painter.setPen(mergePen);
        } else {
            painter.setPen(gridPen);
        }
        painter.drawRect(element.rect);
    }
    // Green dashed outline for a drag in progress, otherwise the blue outline of the hovered
    // merged block.
    painter.setPen(m_bDragging ? dragPen : hoverPen);
    painter.drawRect(m_bDragging ? m_rectDrag : m_rectHover);
}

bool CConfigurableLayoutWidget::TilesGrid() const
{
    // One counter per cell, row-major.
    QVector<int> covered(m_iRowCount * m_iColumnCount, 0);
    for (const RectData& element : m_vecElements) {
        for (int row = element.row; row < element.row + element.rowSpan; ++row) {
            for (int column = element.column; column < element.column + element.columnSpan; ++column) {
                // Any element reaching outside the grid fails at once.
                if (row < 0 || column < 0 || row >= m_iRowCount || column >= m_iColumnCount) {
                    return false;
                }
                ++covered[row * m_iColumnCount + column];
            }
        }
        // A zero or negative span covers no cell and also fails.
        if (element.rowSpan <= 0 || element.columnSpan <= 0) {
            return false;
        }
    }
    // True only when each cell is covered exactly once: a 2 by 2 grid holding a 1 by 2 block on
    // row 0 plus cells (1,0) and (1,1) passes.
    return std::all_of(covered.cbegin(), covered.cend(), [](int count) { return count == 1; });
}

QString CConfigurableLayoutWidget::CheckInvariants() const
{
    for (const RectData& element : m_vecElements) {
        if (element.rect != CellRect(element.row, element.column, element.rowSpan, element.columnSpan)) {
            return QStringLiteral("element at %1, %2 is off the cell geometry").arg(element.row).arg(element.column);
        }
        if (element.bMerged != (element.rowSpan > 1 || element.columnSpan > 1)) {
            return QStringLiteral("element at %1, %2 has a wrong merged flag").arg(element.row).arg(element.column);
        }
    }
    // Tiling is required only of layouts that tiled when loaded.
    if (m_bTiled && !TilesGrid()) {
        return QStringLiteral("the elements no longer tile the %1 x %2 grid").arg(m_iRowCount).arg(m_iColumnCount);
    }
    if (m_vecUndoStack.size() > m_vecMergeHistory.size()) {
        return QStringLiteral("more undo steps than merges");
    }
    return QString();
}

}  // namespace Pellix
