/*
 * Table delegate variant that places the pixmap on the trailing side, left in right-to-left
 * layouts and right otherwise, and returns State_MouseOver as its show-state flag.
 */
#include "pellix/itemviews/CTreeViewWithRightPixmapDelegate.h"

namespace Pellix {

CTreeViewWithRightPixmapDelegate::CTreeViewWithRightPixmapDelegate(CAbstractItemView* view) : CTableDelegate(view) {}

Qt::Alignment CTreeViewWithRightPixmapDelegate::ItemPixmapAlignment(const QStyleOptionViewItem& option,
                                                                    const QModelIndex&) const
{
    return option.direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
}

QStyle::StateFlag CTreeViewWithRightPixmapDelegate::ItemPixmapShowStateFlag(const QModelIndex&) const
{
    return QStyle::State_MouseOver;
}

}  // namespace Pellix
