/*
 * Paints each row of the tab list view as a 40-pixel entry with an icon column and text. It reads
 * the text and the icon file paths from the model's custom roles and picks the selected or normal
 * icon path by the row's state. Hover and selection share a light fill, and selection adds a dark
 * stripe at the left and darker text.
 */
#include "pellix/dialogs/tabs/CTabItemDelegate.h"

#include "pellix/dialogs/tabs/CTabListView.h"

#include <QIcon>
#include <QPainter>

namespace Pellix {

namespace {

constexpr int kIconColumn = 48;
constexpr int kEntryHeight = 40;
constexpr int kTextIndent = 52;
constexpr int kIconExtent = 24;

}  // namespace

CTabItemDelegate::CTabItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CTabItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    QPen pen = painter->pen();
    pen.setColor(QColor(QStringLiteral("#666666")));
    // A hovered row gets the same light fill as a selected one.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        painter->fillRect(rect, QColor(QStringLiteral("#EBEBEB")));
    }
    if (selected) {
        // The stripe spans kEntryHeight from the row's top, so it matches the fixed row height
        // from sizeHint.
        painter->fillRect(QRect(0, rect.top(), 2, kEntryHeight), QColor(QStringLiteral("#666666")));
        pen.setColor(QColor(QStringLiteral("#333333")));
    }
    painter->setPen(pen);
    painter->drawText(rect.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(CTabListView::TextRole).toString());
    const QString iconPath =
        index.data(selected ? CTabListView::SelectedIconRole : CTabListView::NormalIconRole).toString();
    // The role holds a file path, so a new icon is loaded on every paint; an empty or unreadable
    // path gives a null pixmap and no icon is drawn.
    const QPixmap pm = QIcon(iconPath).pixmap(kIconExtent, QIcon::Normal, QIcon::Off);
    if (!pm.isNull()) {
        // Centres the icon in the 48-pixel column and vertically in the 40-pixel row.
        painter->drawPixmap((kIconColumn - pm.width()) / 2, rect.top() + (kEntryHeight - pm.height()) / 2, pm);
    }
    painter->restore();
}

QSize CTabItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Keeps the default width but forces every row to kEntryHeight.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kEntryHeight);
}

}  // namespace Pellix
