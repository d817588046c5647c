/*
 * A tree view base class that adds four things. Mouse and hover events on the viewport are passed
 * on to a CAbstractItemViewDelegate, and left releases become SignalClicked. A chosen column is
 * resized to its contents after a short quiet pause once rows, data, scrolling or size change.
 * One-finger touch drags scroll the view, and a fling ends in a timed glide. Items whose
 * configured role holds a configured value get a disclosure arrow, even when they have no
 * children. The press, double-click and branch-painting overrides redo the tree view's own steps
 * so those flagged items behave like parents.
 */
#include "pellix/itemviews/CAbstractItemView.h"

#include "InertiaPlan.h"
#include "ItemDataRoleType.h"
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"
#include "pellix/itemviews/CAbstractItemViewDelegate.h"
#include "pellix/itemviews/CHeaderView.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTouchEvent>

namespace Pellix {

namespace {
// Each trigger restarts the basic timer, so a burst of changes such as scrolling or inserting rows
// gives a single resize 50 ms after the last one.
constexpr int kResizeDelayMs = 50;
// Visual index used when treePosition() is negative: the logical column shown first becomes the
// tree column.
constexpr int kTreeColumnFallback = 0;
}  // namespace

CAbstractItemView::CAbstractItemView(QWidget* parent) : QTreeView(parent)
{
    RegisterItemDataRoleType();
    setHorizontalScrollBar(new CHorScrollBar(nullptr));
    setVerticalScrollBar(new CVerScrollBar(nullptr));
    // Scrolling, expanding and collapsing change which rows are visible, so each of them asks for
    // the auto-resized column to be measured again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CAbstractItemView::OnResizeColumnToContents);
    connect(this, &QTreeView::expanded, this, &CAbstractItemView::OnResizeColumnToContents);
    connect(this, &QTreeView::collapsed, this, &CAbstractItemView::OnResizeColumnToContents);
    ensurePolished();

    auto* headerView = new CHeaderView(Qt::Horizontal, this);
    setHeader(headerView);
    setAllColumnsShowFocus(true);
    headerView->setSectionsClickable(true);
    headerView->setSectionsMovable(false);
    connect(headerView, &CHeaderView::SignalCheckStateChanged, this, &CAbstractItemView::SignalHeaderCheckStateChanged);
    connect(headerView, &QHeaderView::sectionDoubleClicked, this, &CAbstractItemView::OnSectionDoubleClicked);
    // The header reports a double-click on a section, the view measures the column, and the header
    // receives the width back through this signal.
    connect(this, &CAbstractItemView::SignalDoubleClickToResize, headerView, &CHeaderView::OnDoubleClickToResize);

    setItemDelegate(new CAbstractItemViewDelegate(this));
    // Hover events reach the delegate only when the viewport asks for them.
    viewport()->setAttribute(Qt::WA_Hover, true);

    // The glide after a fling runs on the event loop, one step per tick.
    m_timerGlide.setSingleShot(false);
    connect(&m_timerGlide, &QTimer::timeout, this, &CAbstractItemView::OnGlideStep);
}

CAbstractItemView::~CAbstractItemView() = default;

void CAbstractItemView::ShowGridLine(bool show) { m_bShowGridLine = show; }

void CAbstractItemView::SetGridLineColor(const QColor& color) { m_colorGridLine = color; }

QColor CAbstractItemView::GetGridLineColor() const { return m_colorGridLine; }

void CAbstractItemView::setColumnWidth(int column, int width) { QTreeView::setColumnWidth(column, width); }

void CAbstractItemView::setIconSize(const QSize& size) { QAbstractItemView::setIconSize(size); }

void CAbstractItemView::SetAlwaysShowArrow(bool show, QPair<int, QVariant> roleAndValue)
{
    m_bAlwaysShowArrow = show;
    m_pairArrowRole = roleAndValue;
    update();
}

void CAbstractItemView::SetEmitClickedOnArrowPressed(bool emitClicked) { m_bEmitClickedOnArrowPressed = emitClicked; }

void CAbstractItemView::SetColumnResizeToContents(int column)
{
    // A value of -1 turns auto-resizing off, and every trigger after that does nothing.
    m_iResizeColumn = column;
    OnResizeColumnToContents();
}

void CAbstractItemView::OnResizeColumnToContents()
{
    if (m_iResizeColumn != -1) {
        m_timerResize.start(kResizeDelayMs, this);
    }
}

void CAbstractItemView::timerEvent(QTimerEvent* event)
{
    // Other timer ids go to QTreeView untouched. This timer fires once and stops, and a root with
    // no rows is not measured.
    if (event->timerId() == m_timerResize.timerId()) {
        if (model() && model()->rowCount(rootIndex()) > 0) {
            resizeColumnToContents(m_iResizeColumn);
        }
        m_timerResize.stop();
    }
    QTreeView::timerEvent(event);
}

void CAbstractItemView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    OnResizeColumnToContents();
}

void CAbstractItemView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QVector<int>& /*roles*/)
{
    // Forwards to the two-argument overload, which passes an empty role list (all roles changed)
    // to QTreeView and schedules the resize.
    dataChanged(topLeft, bottomRight);
}

void CAbstractItemView::dataChanged(const QModelIndex& miTopLeft, const QModelIndex& miBottomRight)
{
    QTreeView::dataChanged(miTopLeft, miBottomRight, QVector<int>());
    OnResizeColumnToContents();
}

void CAbstractItemView::rowsInserted(const QModelIndex& miParent, int iStart, int iEnd)
{
    QTreeView::rowsInserted(miParent, iStart, iEnd);
    OnResizeColumnToContents();
}

void CAbstractItemView::rowsAboutToBeRemoved(const QModelIndex& miParent, int iStart, int iEnd)
{
    QTreeView::rowsAboutToBeRemoved(miParent, iStart, iEnd);
    // The resize is only scheduled here, so it measures 50 ms later, after the rows are gone.
    OnResizeColumnToContents();
}

void CAbstractItemView::OnSectionDoubleClicked(int column)
{
    // Measured on the next turn of the event loop, after the click has been handled.
    QTimer::singleShot(0, this,
                       [this, column]() { emit SignalDoubleClickToResize(column, sizeHintForColumn(column)); });
}

// --- delegate hit reporting -------------------------------------------------

bool CAbstractItemView::viewportEvent(QEvent* event)
{
    // The base call runs the view's own mouse and hover handling first, so the delegate learns of
    // the event after selection and expansion have been done.
    bool result = QTreeView::viewportEvent(event);
    switch (event->type()) {
    case QEvent::TouchBegin:
        // Later points of a touch reach the viewport only when it takes the begin.
        if (static_cast<QTouchEvent*>(event)->touchPoints().size() == 1) {
            event->accept();
            result = true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        ReportMouseEvent(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        ReportHoverEvent(static_cast<QHoverEvent*>(event));
        break;
    case QEvent::TouchUpdate:
        HandleTouch(static_cast<QTouchEvent*>(event), false);
        break;
    case QEvent::TouchEnd:
        HandleTouch(static_cast<QTouchEvent*>(event), true);
        break;
    default:
        break;
    }
    return result;
}

void CAbstractItemView::ReportMouseEvent(QMouseEvent* event)
{
    // Off any item the index is invalid and visualRect gives an empty rect, yet the delegate is
    // still asked.
    const QModelIndex index = indexAt(event->pos());
    QStyleOptionViewItem option = viewOptions();
    option.rect = visualRect(index);
    Pellix::CItemDataRole role = NoneRole;
    if (auto* delegate = qobject_cast<CAbstractItemViewDelegate*>(itemDelegate(index))) {
        // The call is by name, and AutoConnection within one thread runs directly, so role is set
        // before the check below. If the call does not run, role stays NoneRole.
        QMetaObject::invokeMethod(delegate, "OnMouseEvent", Qt::AutoConnection,
                                  Q_RETURN_ARG(Pellix::CItemDataRole, role), Q_ARG(QMouseEvent*, event),
                                  Q_ARG(QAbstractItemView*, this), Q_ARG(QStyleOptionViewItem, option),
                                  Q_ARG(QModelIndex, index));
    }
    // Every left release emits the one-argument signal, even over empty space. The role overload
    // fires only when the delegate named a part of the item.
    if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
        emit SignalClicked(index);
        if (role != NoneRole) {
            emit SignalClicked(index, role);
        }
    }
}

void CAbstractItemView::ReportHoverEvent(QHoverEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    QStyleOptionViewItem option = viewOptions();
    option.rect = visualRect(index);
    if (auto* delegate = qobject_cast<CAbstractItemViewDelegate*>(itemDelegate(index))) {
        QMetaObject::invokeMethod(delegate, "OnHoverEvent", Qt::AutoConnection, Q_ARG(QHoverEvent*, event),
                                  Q_ARG(QAbstractItemView*, this), Q_ARG(QStyleOptionViewItem, option),
                                  Q_ARG(QModelIndex, index));
    }
}

// --- touch scrolling ----------------------------------------------------------

void CAbstractItemView::HandleTouch(QTouchEvent* event, bool end)
{
    const QList<QTouchEvent::TouchPoint> points = event->touchPoints();
    // A second finger is ignored completely: it neither scrolls nor ends the tracked gesture.
    if (points.size() != 1) {
        return;
    }
    // The first update of a gesture stops any glide, records the start values and takes row 0's
    // height as the height of every row.
    if (!end && !m_bTouching) {
        StopGlide();
        m_iRowHeight = sizeHintForRow(0);
        // Rows of no height cannot convert finger travel into rows.
        if (m_iRowHeight <= 0) {
            return;
        }
        m_iTouchStartHValue = horizontalScrollBar()->value();
        m_iTouchStartVValue = verticalScrollBar()->value();
        m_bTouching = true;
        m_timeTouch.start();
    }
    if (!m_bTouching) {
        // An end without a tracked move carries no gesture of its own.
        return;
    }
    const QTouchEvent::TouchPoint& point = points.first();
    const QPointF travel = point.pos() - point.startPos();
    const int dx = int(travel.x());
    // Vertical travel counts in whole rows and is truncated toward zero, while horizontal travel
    // counts in pixels. For example, 95 px down with rows 30 px high gives rows = 3.
    const int rows = int(travel.y() / m_iRowHeight);
    // The position is set from the total travel since the gesture started, not added to, so
    // repeated updates do not accumulate.
    verticalScrollBar()->setValue(m_iTouchStartVValue - rows);
    horizontalScrollBar()->setValue(m_iTouchStartHValue - dx);
    if (end) {
        m_bTouching = false;
        // The vertical distance handed on is whole rows in pixels: 3 × 30 = 90, not the 95 the
        // finger moved.
        InertiaSliding(dx, rows * m_iRowHeight, int(m_timeTouch.elapsed()));
    }
}

void CAbstractItemView::InertiaSliding(int dx, int dy, int msec)
{
    const InertiaPlan plan = ComputeInertia(dx, dy, msec, m_iRowHeight, m_dDeceleration);
    if (plan.iVerticalJump != 0) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + plan.iVerticalJump);
    }
    if (plan.iHorizontalJump != 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + plan.iHorizontalJump);
    }
    // Any glide steps left from before are replaced.
    m_vecGlide = plan.vecGlide;
    if (!m_vecGlide.isEmpty()) {
        m_timerGlide.start(plan.iGlideStepMs);
    }
}

void CAbstractItemView::OnGlideStep()
{
    if (m_vecGlide.isEmpty()) {
        m_timerGlide.stop();
        return;
    }
    // Each tick adds the next step to the vertical value only; the horizontal bar does not glide.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + m_vecGlide.takeFirst());
    if (m_vecGlide.isEmpty()) {
        m_timerGlide.stop();
    }
}

void CAbstractItemView::StopGlide()
{
    m_timerGlide.stop();
    m_vecGlide.clear();
}

// --- arrows on items without children ---------------------------------------

bool CAbstractItemView::IsIndexAlwaysShowArrow(const QModelIndex& index) const
{
    // An arrow is shown only when the feature is on and the item's data for the role is valid and
    // equal to the configured value.
    if (!index.isValid() || !m_bAlwaysShowArrow) {
        return false;
    }
    const QVariant v = index.data(m_pairArrowRole.first);
    return v.isValid() && v == m_pairArrowRole.second;
}

int CAbstractItemView::TreeColumn() const
{
    const int position = treePosition();
    return position < 0 ? header()->logicalIndex(kTreeColumnFallback) : position;
}

int CAbstractItemView::RowLevel(const QModelIndex& index) const
{
    int level = 0;
    // Counts ancestors below the root index: a top-level row has level 0 and its child has level
    // 1.
    for (QModelIndex p = index.parent(); p.isValid() && p != rootIndex(); p = p.parent()) {
        ++level;
    }
    return level;
}

int CAbstractItemView::VisualRowOf(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return -1;
    }
    int row = 0;
    // Walks up with indexAbove to the top, so the result counts the rows visible above the item
    // and the cost grows with its position.
    for (QModelIndex above = indexAbove(index); above.isValid(); above = indexAbove(above)) {
        ++row;
    }
    return row;
}

bool CAbstractItemView::HasLaterVisibleSibling(const QModelIndex& index) const
{
    const QModelIndex parent = index.parent();
    const int rows = model() ? model()->rowCount(parent) : 0;
    // Hidden rows are skipped, so the last visible child is drawn without a sibling line.
    for (int r = index.row() + 1; r < rows; ++r) {
        if (!isRowHidden(r, parent)) {
            return true;
        }
    }
    return false;
}

QRect CAbstractItemView::itemDecorationRect(const QModelIndex& index) const
{
    // When the root is not decorated, top-level items have no arrow box.
    if (!index.isValid() || (!rootIsDecorated() && index.parent() == rootIndex())) {
        return QRect();
    }
    const QRect row = visualRect(index);
    if (!row.isValid() || isRowHidden(index.row(), index.parent())) {
        return QRect();
    }
    const int n = indentation();
    // With indentation 20 at level 2 and a decorated root, indent is 2×20+20 = 60, so in
    // left-to-right the box spans 40..60 from the column's left edge.
    const int indent = RowLevel(index) * n + (rootIsDecorated() ? n : 0);
    const int column = TreeColumn();
    const int x = header()->sectionViewportPosition(column);
    const int w = header()->sectionSize(column);
    // In right-to-left layout the box is mirrored from the column's right edge.
    QRect candidate = isRightToLeft() ? QRect(x + w - indent, row.y(), n, row.height())
                                      : QRect(x + indent - n, row.y(), n, row.height());
    QStyleOption option;
    option.initFrom(this);
    option.rect = candidate;
    // The style may move or shrink the box, so hits are tested against its rect, not the raw
    // candidate.
    return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
}

int CAbstractItemView::itemDecorationAt(const QPoint& pos) const
{
    // Arrows live only in the tree column, so a point in any other column is never a hit.
    if (header()->logicalIndexAt(pos.x()) != TreeColumn()) {
        return -1;
    }
    const QModelIndex hit = indexAt(pos);
    if (!hit.isValid()) {
        return -1;
    }
    // The arrow belongs to column 0 of the hit row; the result is that row's visual row, or -1.
    const QModelIndex first = hit.sibling(hit.row(), 0);
    return itemDecorationRect(first).contains(pos) ? VisualRowOf(first) : -1;
}

bool CAbstractItemView::expandOrCollapseItemAtPos(const QPoint& pos)
{
    // While dragging or in any other busy state, or outside the viewport, the press counts as
    // consumed and nothing else is done.
    if ((state() != NoState && state() != EditingState) || !viewport()->rect().contains(pos)) {
        return true;
    }
    const QModelIndex index = indexAt(pos);
    // Returning false lets the press go on to normal selection.
    if (!index.isValid() || itemDecorationAt(pos) == -1 || !itemsExpandable()) {
        return false;
    }
    if (m_bEmitClickedOnArrowPressed) {
        emit clicked(index);
    }
    setExpanded(index, !isExpanded(index));
    viewport()->update();
    return true;
}

void CAbstractItemView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // Kept so the double-click can tell whether its second click landed on the same item.
    m_pressedIndex = index;
    if (IsIndexAlwaysShowArrow(index)) {
        bool handled = false;
        // Toggling on press happens only when the style says arrows react to a press.
        if (style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) == QEvent::MouseButtonPress) {
            handled = expandOrCollapseItemAtPos(event->pos());
        }
        if (!handled && index.isValid()) {
            // The plain item-view press is used for flagged items instead of QTreeView's.
            QAbstractItemView::mousePressEvent(event);
        }
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CAbstractItemView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double-clicks on an arrow are dropped, so the arrow does not toggle twice.
    if (state() != NoState || !viewport()->rect().contains(event->pos()) || itemDecorationAt(event->pos()) != -1) {
        return;
    }
    // Probes one pixel into the tree column at the click's height to find the row, and falls back
    // to the exact hit index.
    const QModelIndex rowIndex = indexAt(QPoint(header()->sectionViewportPosition(TreeColumn()) + 1, event->pos().y()));
    const QModelIndex hitAnyColumn = rowIndex.isValid() ? rowIndex : indexAt(event->pos());
    if (!hitAnyColumn.isValid()) {
        return;
    }
    const QPersistentModelIndex firstColumn = hitAnyColumn.sibling(hitAnyColumn.row(), 0);
    const QModelIndex pressed = indexAt(event->pos());
    // A second click on a different item than the press is handled as a new press.
    if (QModelIndex(m_pressedIndex) != pressed) {
        mousePressEvent(event);
        return;
    }
    emit doubleClicked(pressed);
    if (!pressed.isValid()) {
        return;
    }
    // The sequence stops once editing starts or the view enters another state.
    if (edit(pressed, DoubleClicked, event) || state() != NoState) {
        return;
    }
    // activated is emitted here only for styles that do not activate on a single click.
    if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this)) {
        emit activated(pressed);
    }
    if (itemsExpandable() && expandsOnDoubleClick() && firstColumn.isValid()) {
        setExpanded(firstColumn, !isExpanded(firstColumn));
        updateGeometries();
        viewport()->update();
    }
}

// --- painting -----------------------------------------------------------------

void CAbstractItemView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    // After the normal row painting, the delegate draws extra content with the grid-line settings
    // carried in the option.
    if (auto* delegate = qobject_cast<CAbstractItemViewDelegate*>(itemDelegate(index))) {
        CStyleOptionViewItemV5 grid(option);
        grid.version = CStyleOptionViewItemV5::Version;
        grid.m_bShowGridLine = m_bShowGridLine;
        grid.m_colorGridLine = m_colorGridLine;
        delegate->PaintOther(painter, grid, index);
    }
}

void CAbstractItemView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (!IsIndexAlwaysShowArrow(index)) {
        QTreeView::drawBranches(painter, rect, index);
        return;
    }
    const bool rtl = isRightToLeft();
    const int n = indentation();
    const int level = RowLevel(index);
    // Without a decorated root, level 0 has no indicator column, so drawing starts from level 1.
    const int outer = rootIsDecorated() ? 0 : 1;
    // Starts just past the rect's right edge in left-to-right layout; the item's own indicator
    // then moves one indentation back.
    QRect primitive(rtl ? rect.left() : rect.right() + 1, rect.top(), n, rect.height());

    QStyleOptionViewItem opt = viewOptions();
    QStyle::State extra = QStyle::State_None;
    if (isEnabled()) {
        extra |= QStyle::State_Enabled;
    }
    if (window()->isActiveWindow()) {
        extra |= QStyle::State_Active;
    }
    if (selectionModel() && selectionModel()->isSelected(index)) {
        extra |= QStyle::State_Selected;
    }
    if (alternatingRowColors()) {
        // Alternating colours come from the visual row's parity, matching how rows are striped.
        if (VisualRowOf(index) & 1) {
            opt.features |= QStyleOptionViewItem::Alternate;
        } else {
            opt.features &= ~QStyleOptionViewItem::Alternate;
        }
    }
    const QPoint oldOrigin = painter->brushOrigin();
    if (verticalScrollMode() == ScrollPerPixel) {
        // In per-pixel scrolling the brush origin follows the offset so patterns line up with the
        // rows.
        painter->setBrushOrigin(QPoint(0, verticalOffset()));
    }
    if (level >= outer) {
        primitive.moveLeft(rtl ? primitive.left() : primitive.left() - n);
        opt.rect = primitive;
        // State_Children is always set, so the style draws an arrow whether or not the model
        // reports children.
        opt.state = QStyle::State_Item | extra | QStyle::State_Children;
        if (HasLaterVisibleSibling(index)) {
            opt.state |= QStyle::State_Sibling;
        }
        if (isExpanded(index)) {
            opt.state |= QStyle::State_Open;
        }
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
    }
    QModelIndex ancestor = index.parent();
    // Each ancestor level, moving outward, draws only its vertical line, and only when that
    // ancestor has a later visible sibling.
    for (int l = level - 1; l >= outer; --l) {
        primitive.moveLeft(rtl ? primitive.left() + n : primitive.left() - n);
        opt.rect = primitive;
        opt.state = extra;
        if (ancestor.isValid() && HasLaterVisibleSibling(ancestor)) {
            opt.state |= QStyle::State_Sibling;
        }
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
        ancestor = ancestor.parent();
    }
    // The painter is shared with the rest of the row painting, so its brush origin is restored.
    painter->setBrushOrigin(oldOrigin);
}

}  // namespace Pellix
