/*
 * Asks the top-level window's native handle to start a system-driven move.
 */
#include "CWindowDrag.h"

#include <QWidget>
#include <QWindow>

bool CWindowDrag::Start(QWidget *window)
{
    QWindow *handle = window ? window->window()->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}
