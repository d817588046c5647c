// For a widget that paints the player's pictures in its own paintEvent, to
// draw its own things with them: the player then hands it the pictures the
// same way as every other window (newest picture kept, one repaint per
// display tick, none while hidden) but leaves the painting to it.
#pragma once

#include <QEvent>

class QPainter;
class QWidget;

namespace mavro {

class PictureSurface {
public:
    // Called once, before a port plays into the widget's window.
    static void PaintsItself(QWidget *widget);
    // Paints the newest picture handed to the widget (black until the first),
    // fitted by PictureFit, then the port's draw function. False, painting
    // nothing, while no port shows in the widget.
    static bool Paint(QWidget *widget, QPainter &painter);
    // Sent to the widget on the GUI thread just before the first picture of
    // a play is painted into it (also while it is hidden), so that a waiting
    // text of its own can give way to the picture at once.
    static QEvent::Type FirstPictureEvent();
    // Whether a port plays in the widget and has handed it a picture.
    static bool HasPicture(QWidget *widget);
};

} // namespace mavro
