/*
 * A list widget that uses the library's own horizontal and vertical scroll bars, polished once at
 * construction.
 */
#include "pellix/itemviews/CListWidget.h"

#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"

namespace Pellix {

CListWidget::CListWidget(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBar(new CHorScrollBar(nullptr));
    setVerticalScrollBar(new CVerScrollBar(nullptr));
    ensurePolished();
}

CListWidget::~CListWidget() = default;

}  // namespace Pellix
