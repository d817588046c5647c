/*
 * Header view that can draw a check box in a section, taken from the model's CheckStateRole header
 * data. It keeps the check state of section 0 in step with the check states of the rows in column
 * 0, recounting after data changes, inserts, removals and resets. When the box is clicked it emits
 * the requested state and can optionally apply that state to every row. Section widths come from
 * HeaderWidthRole when a model is set. Width hints fall back to the bold header text plus room for
 * the box.
 */
#include "pellix/itemviews/CHeaderView.h"

#include "pellix/itemviews/CItemDataRole.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>

namespace Pellix {

namespace {

// Check states in the models are unsigned ints; an absent value counts as unchecked.
uint CheckValue(const QVariant& v) { return v.isValid() ? v.toUInt() : 0u; }

}  // namespace

CHeaderView::CHeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    setStretchLastSection(true);
    setSectionsClickable(true);
}

CHeaderView::~CHeaderView() = default;

void CHeaderView::SetAutoChangeCheckbox(bool autoChange) { m_bAutoChangeCheckbox = autoChange; }

void CHeaderView::ConnectModel(QAbstractItemModel* m)
{
    // The connections are stored so setModel can cut exactly these ones. Only the top-left index
    // of a changed range is looked at.
    m_connData = connect(m, &QAbstractItemModel::dataChanged, this,
                         [this](const QModelIndex& topLeft, const QModelIndex&) { OnDataChanged(topLeft); });
    m_connRemoved = connect(m, &QAbstractItemModel::rowsRemoved, this, &CHeaderView::OnUpdateCheckState);
    m_connInserted = connect(m, &QAbstractItemModel::rowsInserted, this, &CHeaderView::OnUpdateCheckState);
    // A reset replaces every row, so the derived state must follow it too.
    m_connReset = connect(m, &QAbstractItemModel::modelReset, this, &CHeaderView::OnUpdateCheckState);
}

void CHeaderView::DisconnectModel()
{
    disconnect(m_connData);
    disconnect(m_connRemoved);
    disconnect(m_connInserted);
    disconnect(m_connReset);
}

void CHeaderView::setModel(QAbstractItemModel* newModel)
{
    // Setting the same model again would connect every signal twice.
    if (newModel == model()) {
        return;
    }
    DisconnectModel();
    QHeaderView::setModel(newModel);
    if (!newModel) {
        return;
    }
    ConnectModel(newModel);
    // Columns with no HeaderWidthRole value keep the width the base class gives them.
    for (int s = 0; s < newModel->columnCount(); ++s) {
        const QVariant width = newModel->headerData(s, Qt::Horizontal, HeaderWidthRole);
        if (width.isValid()) {
            resizeSection(s, int(width.toUInt()));
        }
    }
}

void CHeaderView::OnDataChanged(const QModelIndex& miIndex)
{
    // Only changes whose top-left cell has a check state cause a recount of all rows.
    if (miIndex.data(Qt::CheckStateRole).isValid()) {
        OnUpdateCheckState();
    }
}

void CHeaderView::OnUpdateCheckState()
{
    QAbstractItemModel* m = model();
    if (!m) {
        return;
    }
    // No check state in header section 0 means there is no header box, so nothing is derived.
    const QVariant current = m->headerData(0, Qt::Horizontal, Qt::CheckStateRole);
    if (!current.isValid()) {
        return;
    }
    bool anyChecked = false;
    bool anyPartial = false;
    bool anyUnchecked = false;
    int checkedCount = 0;
    const int rows = m->rowCount();
    for (int r = 0; r < rows; ++r) {
        switch (CheckValue(m->index(r, 0).data(Qt::CheckStateRole))) {
        case Qt::Checked:
            anyChecked = true;
            ++checkedCount;
            break;
        case Qt::PartiallyChecked:
            anyPartial = true;
            break;
        default:
            anyUnchecked = true;
            break;
        }
    }
    // Partially checked rows make a partial header even when no row is fully checked.
    int newState = Qt::Unchecked;
    // Example: rows Checked, Checked, Unchecked give PartiallyChecked, and kHeaderCheckedCountRole
    // equal to 2 turns that into Checked. All rows unchecked, or no rows at all, give Unchecked.
    if (anyChecked && !anyPartial && !anyUnchecked) {
        newState = Qt::Checked;
    } else if (anyChecked || anyPartial) {
        newState = Qt::PartiallyChecked;
        const QVariant threshold = m->headerData(0, Qt::Horizontal, kHeaderCheckedCountRole);
        if (anyChecked && threshold.isValid() && threshold.toInt() == checkedCount) {
            newState = Qt::Checked;
        }
    }
    // An unchanged state causes no write, repaint or signal.
    if (current.toInt() == newState) {
        return;
    }
    {
        // The model's signals, headerDataChanged included, are held back during the write, which
        // is why the header repaints itself explicitly below.
        const QSignalBlocker blocker(m);
        m->setHeaderData(0, Qt::Horizontal, newState, Qt::CheckStateRole);
    }
    viewport()->update();
    update();
    // Unpolishing and polishing makes the style recompute the header's look for the new state.
    style()->unpolish(this);
    style()->polish(this);
    emit SignalCheckStateChanged(Qt::CheckState(newState));
}

void CHeaderView::InitStyleOptionViewItemV4(QStyleOptionViewItem* option, int section) const
{
    option->initFrom(this);
    if (QAbstractItemModel* m = model()) {
        const QVariant check = m->headerData(section, orientation(), Qt::CheckStateRole);
        if (check.isValid()) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = Qt::CheckState(check.toInt());
        }
        const QVariant text = m->headerData(section, orientation(), Qt::DisplayRole);
        if (text.isValid() && !text.isNull()) {
            option->features |= QStyleOptionViewItem::HasDisplay;
            option->text = text.toString();
        }
        const QVariant align = m->headerData(section, orientation(), Qt::TextAlignmentRole);
        // Without a TextAlignmentRole value, the header's default alignment applies.
        option->displayAlignment = align.isValid() ? Qt::Alignment(align.toInt()) : defaultAlignment();
    }
    option->viewItemPosition = QStyleOptionViewItem::OnlyOne;
    if (orientation() == Qt::Horizontal) {
        // The rectangle spans the whole section in viewport coordinates, across the full header
        // depth.
        option->rect = QRect(sectionViewportPosition(section), 0, sectionSize(section), viewport()->height());
    } else {
        option->rect = QRect(0, sectionViewportPosition(section), viewport()->width(), sectionSize(section));
    }
}

void CHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid()) {
        return;
    }
    QStyleOptionViewItem item;
    InitStyleOptionViewItemV4(&item, logicalIndex);
    // Sections without a check state are painted entirely by QHeaderView.
    if (!(item.features & QStyleOptionViewItem::HasCheckIndicator)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeader header;
    initStyleOption(&header);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        // Descending order maps to SortUp and ascending order to SortDown.
        header.sortIndicator =
            sortIndicatorOrder() == Qt::DescendingOrder ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
    }
    header.rect = rect;
    header.section = logicalIndex;
    style()->drawControl(QStyle::CE_Header, &header, painter, this);
    // The item, with its box and text, is drawn over the plain header background in the same
    // rectangle.
    item.rect = rect;
    style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, this);
}

QSize CHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    QAbstractItemModel* m = model();
    // Only a negative width from the base class is replaced; any other size is returned as it is.
    if (size.width() >= 0 || !m) {
        return size;
    }
    QFont boldFont = font();
    const QVariant fontData = m->headerData(logicalIndex, orientation(), Qt::FontRole);
    if (fontData.isValid() && fontData.canConvert<QFont>()) {
        boldFont = qvariant_cast<QFont>(fontData);
    }
    boldFont.setBold(true);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    // Example: text 60 px wide plus 4 plus a 4 px header margin gives 68, and a check box adds 18
    // for 86.
    int width = QFontMetrics(boldFont).horizontalAdvance(
                    m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()) +
                4 + style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
    if (m->headerData(logicalIndex, orientation(), Qt::CheckStateRole).isValid()) {
        width += 18;
    }
    return QSize(width, size.height());
}

void CHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractItemModel* m = model();
    // Clicks act on the box only when section 0 has a check state and HeaderCheckRole is true;
    // otherwise default header handling applies.
    if (!m || !sectionsClickable() || !m->headerData(0, Qt::Horizontal, Qt::CheckStateRole).isValid() ||
        !m->headerData(0, Qt::Horizontal, HeaderCheckRole).toBool()) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int section = logicalIndexAt(event->pos());
    QStyleOptionViewItem option;
    InitStyleOptionViewItemV4(&option, section);
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    // Releases outside the check indicator's rectangle are handled as ordinary header clicks.
    if (section < 0 || !box.contains(event->pos())) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int current = m->headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt();
    // Checked turns to Unchecked, while both PartiallyChecked and Unchecked turn to Checked.
    const Qt::CheckState requested = current == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    emit SignalHeadClicked(requested);
    if (m_bAutoChangeCheckbox) {
        // The dataChanged link is cut while every row is written, so the rows are recounted once
        // afterwards instead of once per row.
        disconnect(m_connData);
        for (int r = 0; r < m->rowCount(); ++r) {
            m->setData(m->index(r, 0), int(requested), Qt::CheckStateRole);
        }
        m_connData = connect(m, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex& topLeft, const QModelIndex&) { OnDataChanged(topLeft); });
        OnUpdateCheckState();
    }
}

void CHeaderView::OnDoubleClickToResize(int clicked_column, int content_width)
{
    // The section gets at least its own content width plus m_iResizeMargin. HeaderResizeFixedRole
    // replaces the caller's width with HeaderResizeWidthRole.
    const int own = m_iResizeMargin + sectionSizeFromContents(clicked_column).width();
    QAbstractItemModel* m = model();
    if (m && m->headerData(clicked_column, orientation(), HeaderResizeFixedRole).toBool()) {
        content_width = m->headerData(clicked_column, orientation(), HeaderResizeWidthRole).toInt();
    }
    resizeSection(clicked_column, qMax(content_width, own));
}

}  // namespace Pellix
