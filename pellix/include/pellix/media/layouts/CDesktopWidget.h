#pragma once

#include "pellix/PellixExport.h"

#include <QDesktopWidget>

namespace Pellix {

// Desktop widget that finds the screen under a point of the virtual desktop.
class PELLIX_EXPORT CDesktopWidget : public QDesktopWidget {
    Q_OBJECT
public:
    CDesktopWidget();
    ~CDesktopWidget() override;

    // Index in QGuiApplication::screens() of the screen holding the global
    // point (edges included), or -1.
    int screenNumber(const QPoint& point) const;

    // The same lookup without an instance; it reads no state.
    static int ScreenNumberAt(const QPoint& point);
};

}  // namespace Pellix
