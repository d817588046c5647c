/*
 * Maps a global point to the index, in QGuiApplication::screens() order, of the screen containing
 * it, or -1 when none does.
 */
#include "pellix/media/layouts/CDesktopWidget.h"

#include <QGuiApplication>
#include <QScreen>

namespace Pellix {

CDesktopWidget::CDesktopWidget() = default;
CDesktopWidget::~CDesktopWidget() = default;

int CDesktopWidget::screenNumber(const QPoint& point) const { return ScreenNumberAt(point); }

int CDesktopWidget::ScreenNumberAt(const QPoint& point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        return -1;
    }
    // Screens sharing the first screen's virtual desktop are searched first; the rest are checked
    // by index only when some screens lie outside that desktop.
    const QList<QScreen*> siblings = screens.first()->virtualSiblings();
    for (QScreen* screen : siblings) {
        if (screen->geometry().contains(point)) {
            return screens.indexOf(screen);
        }
    }
    if (siblings.size() != screens.size()) {
        for (int i = 1; i < screens.size(); ++i) {
            if (screens.at(i)->geometry().contains(point)) {
                return i;
            }
        }
    }
    return -1;
}

}  // namespace Pellix
