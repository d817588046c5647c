// Where a widget's points are on the screen now. On X the server is asked:
// a window embedded in another program's window (the video program's main
// window in the host's) is moved with that window without a word to Qt,
// whose own idea of its place (mapToGlobal) is then stale. Pop-ups, dialogs
// and tips of such a window are placed from here; elsewhere (no X server,
// another platform) Qt's place is used. GUI thread.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace screenplace {

// `local`, a point of `widget`, on the screen.
QPoint MapToScreen(const QWidget &widget, const QPoint &local);
// `local`, a rectangle of `widget`, on the screen.
QRect MapToScreen(const QWidget &widget, const QRect &local);
// The centre of `widget`'s top-level window on the screen.
QPoint WindowCentre(const QWidget &widget);
// Moves the top-level `popup` so that its centre stands over the centre of
// `over`'s window (where Qt would centre a dialog over its parent).
void CentreOver(QWidget &popup, const QWidget &over);

} // namespace screenplace
