/*
 * Button drawn by the style as a tool-box tab, with SetSelected and a held press adding the
 * selected and sunken states. Size hints come from the text and, if one is set, the small icon.
 */
#include "CToolBoxButton.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBox>

namespace Pellix {

CToolBoxButton::CToolBoxButton(QWidget* parent) : QAbstractButton(parent)
{
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setFocusPolicy(Qt::NoFocus);
}

void CToolBoxButton::SetSelected(bool selected)
{
    m_bSelected = selected;
    update();
}

QSize CToolBoxButton::sizeHint() const
{
    // 8 px of padding each way; with a 16 px small icon and text of 60 by 14, the hint is 26 plus
    // 60 wide and the larger of 24 and 22 high, so 86 by 24.
    QSize iconSize(8, 8);
    if (!icon().isNull()) {
        const int i = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, parentWidget());
        iconSize += QSize(i + 2, i);
    }
    QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(0, 8);
    const QSize total(iconSize.width() + textSize.width(), qMax(iconSize.height(), textSize.height()));
    return total.expandedTo(QApplication::globalStrut());
}

QSize CToolBoxButton::minimumSizeHint() const
{
    if (icon().isNull()) {
        // With no icon an invalid size is returned, so no minimum is given.
        return QSize();
    }
    const int i = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, parentWidget());
    return QSize(i + 8, i + 8);
}

void CToolBoxButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolBox option;
    option.initFrom(this);
    if (m_bSelected) {
        option.state |= QStyle::State_Selected;
    }
    if (isDown()) {
        option.state |= QStyle::State_Sunken;
    }
    option.text = text();
    option.icon = icon();
    style()->drawControl(QStyle::CE_ToolBoxTab, &option, &painter, parentWidget());
}

}  // namespace Pellix
