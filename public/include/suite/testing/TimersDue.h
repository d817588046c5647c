// Waits of Qt tests that show nothing more happens, sound on a loaded machine:
// they wait for the event loop to have delivered what could still come, not
// for a time to pass. Run them on the thread whose events and timers count.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace suite {
// Internal linkage, as SpinUntil: a program may hold test files of both kinds.
namespace {

// Delivers the events posted to this thread so far, and those they post in
// turn, `hops` deep: whatever a call queued has run by then. Posted events of
// one priority are delivered in the order they were posted, so each queued
// quit comes after all that was posted before it.
inline void FlushPosted(int hops = 3)
{
    for (int i = 0; i < hops; ++i) {
        QEventLoop loop;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
    }
}

// Flushes what is posted (so the timers it starts count too), runs the event
// loop until a timer started then with `ms` has fired, and flushes what was
// posted meanwhile. A thread's timers are delivered in the order they fall
// due, so every timer of this thread due within `ms` (a coarse one may fall
// due up to 5% late) has been delivered by then, however late a loaded
// machine runs the loop.
inline void RunTimersDueWithin(int ms)
{
    FlushPosted();
    QEventLoop loop;
    QTimer reference;
    reference.setSingleShot(true);
    reference.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reference, &QTimer::timeout, &loop, &QEventLoop::quit);
    reference.start(ms);
    loop.exec();
    FlushPosted();
}

} // namespace
} // namespace suite
