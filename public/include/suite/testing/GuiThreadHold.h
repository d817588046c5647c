// What a user meets on the GUI thread: the longest time it was held by one
// call or one event, measured as the longest gap between the ticks of a
// short timer of that thread. Make it before the calls under test (on the
// GUI thread), let the event loop run after each (suite::SpinUntil does),
// then read Longest(): a call that waits holds every tick back.
// Check it against the promise plus suite::kBusyMachineLateness.
#pragma once

#include "suite/testing/BusyMachine.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace suite {
namespace {

class GuiThreadHold {
public:
    explicit GuiThreadHold(std::chrono::milliseconds every = std::chrono::milliseconds(10))
    {
        m_sinceTick.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(static_cast<int>(every.count()));
    }
    // The longest hold so far, the one under way included.
    std::chrono::milliseconds Longest() const
    {
        return std::max(m_longest, std::chrono::milliseconds(m_sinceTick.elapsed()));
    }
    int Ticks() const { return m_ticks; }

private:
    void Tick()
    {
        m_longest = std::max(m_longest, std::chrono::milliseconds(m_sinceTick.restart()));
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    std::chrono::milliseconds m_longest{0};
    int m_ticks = 0;
};

} // namespace
} // namespace suite
