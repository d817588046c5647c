/*
 * Combo box styled by a local sheet that lists its items through the toolkit's list view and item
 * delegate. AddItem also stores a tool tip for each item.
 */
#include "pellix/foundation/CComboBox.h"

#include "pellix/itemviews/CAbstractItemViewDelegate.h"
#include "pellix/itemviews/CListView.h"

namespace Pellix {

CComboBox::CComboBox(QWidget* parent) : QComboBox(parent)
{
    // Each arg fills the lowest remaining placeholder: %1 is the box height 30, %2 the item height
    // 28, and %3 the 24-pixel icon, drop-down and arrow size.
    setStyleSheet(
        QStringLiteral("QComboBox{height: %1px; icon-size: %3px;}QComboBox QAbstractItemView{icon-size: %3px;}"
                       "QComboBox QAbstractItemView::item{height: %2px}"
                       "QComboBox QAbstractItemView::item:selected{height: %2px}QComboBox::drop-down{width:%3px}"
                       "QComboBox::down-arrow{width:%3px; height:%3px;}"
                       "QComboBox::down-arrow:hover{width:%3px; height:%3px;}"
                       "QComboBox::down-arrow:disabled{width:%3px; height:%3px;}"
                       "QComboBox::down-arrow:off{width:%3px; height:%3px;}")
            .arg(30)
            .arg(28)
            .arg(24));
    // The view is created without a parent, and setView gives the combo box ownership of it.
    setView(new CListView(nullptr));
    setItemDelegate(new CAbstractItemViewDelegate(this));
}

CComboBox::~CComboBox() = default;

void CComboBox::AddItem(const QString& text, const QString& toolTip, const QVariant& data)
{
    addItem(text, data);
    // count() - 1 is the row just appended. A null tool tip is stored as an empty string, so every
    // item has a ToolTipRole value.
    setItemData(count() - 1, toolTip.isNull() ? QString(QLatin1String("")) : toolTip, Qt::ToolTipRole);
}

}  // namespace Pellix
