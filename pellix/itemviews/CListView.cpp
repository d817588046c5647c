#include "pellix/itemviews/CListView.h"

#include "ItemViewScrollBars.h"

namespace Pellix {

CListView::CListView(QWidget* parent)
    : QListView(parent)
{
    setHorizontalScrollBar(NewItemViewHorScrollBar());
    setVerticalScrollBar(NewItemViewVerScrollBar());
    ensurePolished();
    setStyleSheet(QStringLiteral("QListView::item{height: %1px}").arg(34));
}

CListView::~CListView() = default;

void CListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    emit SignalModelChanged();
}

}  // namespace Pellix
