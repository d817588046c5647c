// Runs a list of steps in order with a gap between two steps, through a
// chain of single-shot timers: the event loop serves other events between
// two steps, where a sleep would freeze the window.
//
// A new Run, or Cancel, drops the steps still waiting of the previous chain
// (by generation, so a timer already queued finds nothing to do).
//
// Thread contract: the owner's thread only.
#pragma once

#include <QObject>

#include <deque>
#include <functional>

class CPacedStarter : public QObject {
    Q_OBJECT

public:
    using Step = std::function<void()>;

    explicit CPacedStarter(QObject *parent = nullptr);

    // The first step runs at once; each later one `gapMs` after the one
    // before; `done` after the last.
    void Run(std::deque<Step> steps, int gapMs, Step done = Step());
    void Cancel();
    bool IsRunning() const { return m_running; }

private:
    void RunNext(unsigned generation);

    std::deque<Step> m_steps;
    Step m_done;
    int m_gapMs = 0;
    unsigned m_generation = 0;
    bool m_running = false;
};
