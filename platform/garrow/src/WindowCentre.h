// Where a window's centre is on the screen now. On X it is asked of the
// server: a window embedded in another program's window is moved with that
// window without a word to Qt, whose own idea of its place is then stale.
// GUI thread.
#pragma once

#include <QPoint>

class QWidget;

namespace garrow {

// The global point of the centre of `widget`'s top-level window.
QPoint WindowCentreOnScreen(const QWidget &widget);

} // namespace garrow
