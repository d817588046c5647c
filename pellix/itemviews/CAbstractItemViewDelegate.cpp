/*
 * Supplies a base item delegate that can draw a grid line along each item's bottom edge and that
 * replaces the default tooltip with one hard-wrapped to a fixed pixel width. helpEvent takes the
 * text from the tooltip role, falling back to the display role. It passes the text through
 * ReconstructMultiLineToolTip, which wraps each line with ConvertToSpecialString, and shows the
 * result over the item's rectangle. The hover hook does nothing, and the mouse hook only returns
 * NoneRole.
 */
#include "pellix/itemviews/CAbstractItemViewDelegate.h"

#include "ItemDataRoleType.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace Pellix {

int RegisterItemDataRoleType()
{
    // The function-local static runs the registration once, on the first call, however many
    // delegates are built.
    static const int id = qRegisterMetaType<Pellix::CItemDataRole>("Pellix::CItemDataRole");
    return id;
}

CAbstractItemViewDelegate::CAbstractItemViewDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    RegisterItemDataRoleType();
}

void CAbstractItemViewDelegate::PaintOther(QPainter* painter, const CStyleOptionViewItemV5& option,
                                           const QModelIndex& index) const
{
    DrawGridLine(painter, option, index);
}

void CAbstractItemViewDelegate::DrawGridLine(QPainter* painter, const CStyleOptionViewItemV5& option,
                                             const QModelIndex& /*index*/) const
{
    if (!painter || !option.m_bShowGridLine) {
        return;
    }
    // save and restore keep the grid pen from leaking into whatever the caller paints next.
    painter->save();
    painter->setPen(option.m_colorGridLine);
    painter->drawLine(option.rect.x(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    painter->restore();
}

void CAbstractItemViewDelegate::ReconstructMultiLineToolTip(QString& text, QFont font, int maxWidth)
{
    // SkipEmptyParts drops blank lines, so consecutive newlines collapse into one in the result.
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) {
        ConvertToSpecialString(line, font, maxWidth);
    }
    text = lines.join(QLatin1Char('\n'));
}

void CAbstractItemViewDelegate::ConvertToSpecialString(QString& text, QFont font, int maxWidth)
{
    const QFontMetrics metrics(font);
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= maxWidth) {
        return;
    }
    QStringList pieces;
    int start = 0;
    const int length = text.size();
    // Grows a piece one character at a time and cuts it as soon as it reaches maxWidth, so each
    // piece keeps the character that crossed the limit. With 10-pixel characters, maxWidth 30 and
    // "abcdefg", the cuts give "abc" and "def", and the tail "g" is kept at the last step.
    for (int i = 1; i <= length; ++i) {
        const QString piece = text.mid(start, i - start);
        if (metrics.horizontalAdvance(piece) >= maxWidth) {
            pieces << piece;
            start = i;
        } else if (i == length && !piece.isEmpty()) {
            pieces << piece;
        }
    }
    text = pieces.join(QLatin1Char('\n'));
}

bool CAbstractItemViewDelegate::helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView,
                                          const QStyleOptionViewItem& optionItem, const QModelIndex& miIndex)
{
    if (!pEvent || !pView) {
        return false;
    }
    if (pEvent->type() != QEvent::ToolTip) {
        return QAbstractItemDelegate::helpEvent(pEvent, pView, optionItem, miIndex);
    }
    QString text;
    const QVariant tip = miIndex.data(Qt::ToolTipRole);
    const QVariant display = miIndex.data(Qt::DisplayRole);
    if (tip.isValid() && tip.canConvert<QString>()) {
        text = tip.toString();
    } else if (display.isValid() && display.canConvert<QString>()) {
        text = display.toString();
    } else {
        return false;
    }
    ReconstructMultiLineToolTip(text, QToolTip::font(), kToolTipMaxWidth);
    // Passing the item's rectangle makes the tooltip close once the cursor leaves that item.
    QToolTip::showText(pEvent->globalPos(), text, pView->viewport(), optionItem.rect);
    return true;
}

void CAbstractItemViewDelegate::OnHoverEvent(QHoverEvent* /*pHoverEvent*/, QAbstractItemView* /*pView*/,
                                             const QStyleOptionViewItem& /*optionItem*/, const QModelIndex& /*miIndex*/)
{}

Pellix::CItemDataRole CAbstractItemViewDelegate::OnMouseEvent(QMouseEvent* /*pMouseEvent*/,
                                                              QAbstractItemView* /*pView*/,
                                                              const QStyleOptionViewItem& /*optionItem*/,
                                                              const QModelIndex& /*miIndex*/)
{
    return NoneRole;
}

}  // namespace Pellix
