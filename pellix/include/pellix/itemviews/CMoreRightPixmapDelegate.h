/*
 * Extends CTableDelegate's three-pixmap handling to two more pixmaps by overriding its hit test,
 * pixmap rectangles, extra drawing and tooltip lookup. A hit is reported as the pixmap's role, and
 * that pixmap's tooltip role is kPixmapTipRoleOffset higher: Pixmap4Role 439 plus 30 gives
 * Pixmap4TipRole 469.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CTableDelegate.h"

namespace Pellix {

// Two further pixmaps (the fourth and fifth) after the first three.
class PELLIX_EXPORT CMoreRightPixmapDelegate : public CTableDelegate {
    Q_OBJECT
public:
    explicit CMoreRightPixmapDelegate(CAbstractItemView* view);

    Q_INVOKABLE bool helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView, const QStyleOptionViewItem& optionItem,
                               const QModelIndex& miIndex) override;

protected:
    Pellix::CItemDataRole CheckMousePos(const QPoint& point, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const override;
    QRect GetItemPixmapRect(Pellix::CItemDataRole role, const QStyleOptionViewItem& option, const QModelIndex& index,
                            Qt::Alignment alignment) const override;
    void DrawMoreRightPixmap(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                             Qt::Alignment alignment) const override;
};

}  // namespace Pellix
