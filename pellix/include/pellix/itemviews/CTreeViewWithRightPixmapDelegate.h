#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CTableDelegate.h"

namespace Pellix {

// Pixmaps on the right, shown only while the item is under the mouse.
class PELLIX_EXPORT CTreeViewWithRightPixmapDelegate : public CTableDelegate {
    Q_OBJECT
public:
    explicit CTreeViewWithRightPixmapDelegate(CAbstractItemView* view);

protected:
    Qt::Alignment ItemPixmapAlignment(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QStyle::StateFlag ItemPixmapShowStateFlag(const QModelIndex& index) const override;
};

}  // namespace Pellix
