#pragma once

#include "pellix/PellixExport.h"

#include <QStyledItemDelegate>

namespace Pellix {

// Draws the entries of CTabListView: a 48-pixel icon column and the text
// beside it; hovered and selected entries on a light background, the selected
// one with a dark mark at its left. GUI thread only.
class PELLIX_EXPORT CTabItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CTabItemDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace Pellix
