/*
 * Sets up a tab bar whose tabs keep one fixed size, are never stretched to fill the bar, and cut
 * long titles at the right.
 */
#include "pellix/dialogs/tabs/CTabBar.h"

namespace Pellix {

CTabBar::CTabBar(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    setStyleSheet(QStringLiteral("QTabBar::tab{width:%1px; height:%2px;}").arg(kTabWidth).arg(kTabHeight));
}

}  // namespace Pellix
