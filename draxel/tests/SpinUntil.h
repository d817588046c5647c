// Runs the Qt event loop until a condition holds; false on time-out.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool SpinUntil(const std::function<bool()> &cond, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
