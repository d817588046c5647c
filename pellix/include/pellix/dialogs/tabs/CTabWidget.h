#pragma once

#include "pellix/PellixExport.h"

#include <QTabWidget>

namespace Pellix {

// A QTabWidget whose tab bar is a CTabBar. GUI thread only.
class PELLIX_EXPORT CTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit CTabWidget(QWidget* parent = nullptr);

    QTabBar* TabBar() const { return tabBar(); }
};

}  // namespace Pellix
