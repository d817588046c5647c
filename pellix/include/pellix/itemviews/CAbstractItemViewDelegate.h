#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CStyleOptionViewItemV5.h"

#include <QStyledItemDelegate>

class QAbstractItemView;
class QHoverEvent;
class QMouseEvent;

namespace Pellix {

// Base delegate of the toolkit's item views: row grid lines and wrapped tooltips.
// Views call OnMouseEvent / OnHoverEvent by name, so derived delegates answer by
// re-declaring them as invokables.
class PELLIX_EXPORT CAbstractItemViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CAbstractItemViewDelegate(QObject* parent = nullptr);

    // Draws what QStyledItemDelegate does not: here the grid line along the row's bottom.
    virtual void PaintOther(QPainter* painter, const CStyleOptionViewItemV5& option, const QModelIndex& index) const;

    // Splits text at line feeds, drops empty lines and breaks each line to maxWidth.
    static void ReconstructMultiLineToolTip(QString& text, QFont font, int maxWidth);
    // Breaks one line into pieces that each reach maxWidth (the last may be shorter).
    static void ConvertToSpecialString(QString& text, QFont font, int maxWidth);

    Q_INVOKABLE bool helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView, const QStyleOptionViewItem& optionItem,
                               const QModelIndex& miIndex) override;
    Q_INVOKABLE void OnHoverEvent(QHoverEvent* pHoverEvent, QAbstractItemView* pView,
                                  const QStyleOptionViewItem& optionItem, const QModelIndex& miIndex);
    Q_INVOKABLE Pellix::CItemDataRole OnMouseEvent(QMouseEvent* pMouseEvent, QAbstractItemView* pView,
                                                   const QStyleOptionViewItem& optionItem, const QModelIndex& miIndex);

    static constexpr int kToolTipMaxWidth = 540;

private:
    void DrawGridLine(QPainter* painter, const CStyleOptionViewItemV5& option, const QModelIndex& index) const;
};

}  // namespace Pellix
