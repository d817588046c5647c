/*
 * Makes a tree-based item view look like a flat table and installs a delegate that can draw a
 * pixmap on the right. A left press on an editable cell becomes an edit trigger even when no
 * trigger would otherwise apply.
 */
#include "pellix/itemviews/CTableView.h"

#include "pellix/itemviews/CMoreRightPixmapDelegate.h"

#include <QMouseEvent>

namespace Pellix {

CTableView::CTableView(QWidget* parent) : CAbstractItemView(parent)
{
    setItemDelegate(new CMoreRightPixmapDelegate(this));
    setIndentation(0);
    setExpandsOnDoubleClick(false);
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    ShowGridLine(false);
}

CTableView::~CTableView() = default;

void CTableView::SetPixmapMargin(int margin)
{
    // The margin only reaches the delegate when it is still the CMoreRightPixmapDelegate installed
    // by the constructor; any other delegate ignores it.
    if (auto* delegate = qobject_cast<CMoreRightPixmapDelegate*>(itemDelegate())) {
        delegate->SetPixmapMargin(margin);
    }
}

bool CTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A left press with no trigger is promoted to DoubleClicked only when the cell's ItemFlagsRole
    // value includes ItemIsEditable.
    if (event && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && trigger == QAbstractItemView::NoEditTriggers &&
        (Qt::ItemFlags(index.data(ItemFlagsRole).toInt()) & Qt::ItemIsEditable)) {
        trigger = QAbstractItemView::DoubleClicked;
    }
    return CAbstractItemView::edit(index, trigger, event);
}

}  // namespace Pellix
