/*
 * A list view that uses the library's own scroll bars, fixes each item's height at 34 pixels
 * through a style sheet, and announces every model change once the base view holds the new model.
 */
#include "pellix/itemviews/CListView.h"

#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"

namespace Pellix {

CListView::CListView(QWidget* parent) : QListView(parent)
{
    setHorizontalScrollBar(new CHorScrollBar(nullptr));
    setVerticalScrollBar(new CVerScrollBar(nullptr));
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
