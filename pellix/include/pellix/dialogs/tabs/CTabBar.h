#pragma once

#include "pellix/PellixExport.h"

#include <QTabBar>

namespace Pellix {

// Tab bar of CTabWidget: fixed 100 x 30 tab cells, long titles elided at the
// right. GUI thread only.
class PELLIX_EXPORT CTabBar : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kTabWidth = 100;
    static constexpr int kTabHeight = 30;

    explicit CTabBar(QWidget* parent = nullptr);
};

}  // namespace Pellix
