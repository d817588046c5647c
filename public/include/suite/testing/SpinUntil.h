// The one wait of the tests: runs the Qt event loop until a condition holds,
// false on time-out. Wait on the condition itself, never on a pause; to show
// that nothing more happens, end the worker first, then count.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace suite {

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

} // namespace suite
