#include "pellix/dialogs/tabs/CTabWidget.h"

#include "pellix/dialogs/tabs/CTabBar.h"

namespace Pellix {

CTabWidget::CTabWidget(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new CTabBar(this));
    // Setting the bar turns expanding back on.
    tabBar()->setExpanding(false);
}

}  // namespace Pellix
