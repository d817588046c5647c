/*
 * Extends the table delegate with two more pixmaps, held under Pixmap4Role and Pixmap5Role, placed
 * after the first three. GetItemPixmapRect computes every pixmap's place and is used for drawing,
 * hit testing and tooltips, so what is painted and what the mouse finds stay in step. For right
 * alignment, the cell handed to the base is first narrowed by the extra pixmaps' widths, so the
 * first three leave room for them. Mouse checks try the base delegate first, while tooltips try
 * the extra pixmaps first.
 */
#include "pellix/itemviews/CMoreRightPixmapDelegate.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>

namespace Pellix {

namespace {

QPixmap PixmapOf(const QModelIndex& index, int role) { return index.data(role).value<QPixmap>(); }

}  // namespace

CMoreRightPixmapDelegate::CMoreRightPixmapDelegate(CAbstractItemView* view) : CTableDelegate(view) {}

QRect CMoreRightPixmapDelegate::GetItemPixmapRect(CItemDataRole role, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index, Qt::Alignment alignment) const
{
    const int m = PixmapMargin();
    if (role == Pixmap1Role || role == Pixmap2Role || role == Pixmap3Role) {
        QStyleOptionViewItem copy(option);
        // Each extra pixmap that is present takes its width plus one margin off the right edge.
        // Example: with widths 16 and 20 and a margin of 4, the edge moves in by 44.
        if (alignment & Qt::AlignRight) {
            for (CItemDataRole extra : {Pixmap4Role, Pixmap5Role}) {
                const QPixmap pixmap = PixmapOf(index, extra);
                if (!pixmap.isNull()) {
                    copy.rect.setRight(copy.rect.right() - (pixmap.width() + m));
                }
            }
        }
        return CTableDelegate::GetItemPixmapRect(role, copy, index, alignment);
    }
    if (role == Pixmap4Role || role == Pixmap5Role) {
        QRect before;
        // The first non-null rect among Pixmap3, Pixmap2 and Pixmap1 marks where the earlier
        // pixmaps end.
        for (CItemDataRole earlier : {Pixmap3Role, Pixmap2Role, Pixmap1Role}) {
            before = GetItemPixmapRect(earlier, option, index, alignment);
            if (!before.isNull()) {
                break;
            }
        }
        // With none of them, the extras start at the cell's left edge; otherwise they start at the
        // later of that edge and the earlier pixmap's right edge.
        int x = before.isNull() ? option.rect.x() : std::max(option.rect.x(), before.right());
        const QRect r = option.rect;
        // Pixmap4 is placed before Pixmap5, so asking for Pixmap5 steps past Pixmap4 when its data
        // is valid. A role with invalid data is skipped and takes no space.
        for (CItemDataRole extra : {Pixmap4Role, Pixmap5Role}) {
            if (!index.data(extra).isValid()) {
                continue;
            }
            const QPixmap pixmap = PixmapOf(index, extra);
            // Each pixmap sits one margin past x and is centred vertically. Example: a cell with
            // top 10 and height 34, holding a pixmap 16 high, puts the pixmap's top at 10 + 9 =
            // 19.
            const QRect placed(x + m, r.top() + (r.height() - pixmap.height()) / 2, pixmap.width(), pixmap.height());
            if (extra == role) {
                return placed;
            }
            // x moves to this pixmap's right edge so the next one follows it.
            x = placed.right();
        }
    }
    // Other roles, and an extra role whose data is invalid, go to the base delegate.
    return CTableDelegate::GetItemPixmapRect(role, option, index, alignment);
}

void CMoreRightPixmapDelegate::DrawMoreRightPixmap(QPainter* painter, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index, Qt::Alignment alignment) const
{
    for (CItemDataRole role : {Pixmap4Role, Pixmap5Role}) {
        if (index.data(role).isValid()) {
            painter->drawPixmap(GetItemPixmapRect(role, option, index, alignment), PixmapOf(index, role));
        }
    }
}

CItemDataRole CMoreRightPixmapDelegate::CheckMousePos(const QPoint& point, const QStyleOptionViewItem& option,
                                                      const QModelIndex& index) const
{
    // The base's own areas are tested first, so they win wherever they overlap the extra pixmaps.
    // ButtonRole is checked only after both extras.
    const CItemDataRole base = CTableDelegate::CheckMousePos(point, option, index);
    if (base != NoneRole) {
        return base;
    }
    const Qt::Alignment alignment = ItemPixmapAlignment(option, index);
    for (CItemDataRole role : {Pixmap4Role, Pixmap5Role}) {
        if (GetItemPixmapRect(role, option, index, alignment).contains(point)) {
            return role;
        }
    }
    if (GetButtonRect(ButtonRole, option, index).contains(point)) {
        return ButtonRole;
    }
    return NoneRole;
}

bool CMoreRightPixmapDelegate::helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView,
                                         const QStyleOptionViewItem& optionItem, const QModelIndex& miIndex)
{
    if (!pEvent || !pView) {
        return false;
    }
    if (pEvent->type() == QEvent::ToolTip) {
        // Each extra pixmap may show its tooltip before the base sees the event. The first one
        // that shows a tooltip ends the event.
        for (CItemDataRole role : {Pixmap4Role, Pixmap5Role}) {
            if (ShowPixmapTip(pEvent, pView, optionItem, miIndex, role, true)) {
                return true;
            }
        }
    }
    return CTableDelegate::helpEvent(pEvent, pView, optionItem, miIndex);
}

}  // namespace Pellix
