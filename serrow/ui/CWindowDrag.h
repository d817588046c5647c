// Lets the user drag a frameless window: the window system moves it from the
// current mouse press, as a title bar would.
#pragma once

class QWidget;

class CWindowDrag {
public:
    // True when the window system took over the move.
    static bool Start(QWidget *window);
};
