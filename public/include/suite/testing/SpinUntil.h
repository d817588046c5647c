// The one wait of the tests: waits until a condition holds, false on
// time-out. Wait on the condition itself, never on a pause; to show that
// nothing more happens, end the worker first, then count.
//
// Where Qt is on the include path the wait runs the Qt event loop (queued
// calls and timers of the thread keep working); in tests without Qt another
// thread changes the state, and the wait gives the processor up in between.
#pragma once

#if __has_include(<QCoreApplication>)
#include <QCoreApplication>
#define SUITE_SPIN_WITH_QT 1
#endif

#include <chrono>
#include <functional>
#include <thread>

namespace suite {
// Internal linkage: a program may hold test files with and without Qt.
namespace {

inline bool SpinUntil(const std::function<bool()> &cond, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
#ifdef SUITE_SPIN_WITH_QT
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            continue;
        }
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace
} // namespace suite
