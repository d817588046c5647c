#include "pellix/itemviews/CListWidget.h"

#include "ItemViewScrollBars.h"

namespace Pellix {

CListWidget::CListWidget(QWidget* parent)
    : QListWidget(parent)
{
    setHorizontalScrollBar(NewItemViewHorScrollBar());
    setVerticalScrollBar(NewItemViewVerScrollBar());
    ensurePolished();
}

CListWidget::~CListWidget() = default;

}  // namespace Pellix
