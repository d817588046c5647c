// Runs a list of steps in order with a gap between two steps, through a
// chain of single-shot timers: the event loop serves other events between
// two steps, where a sleep would freeze the window.
//
// A new Run, or Cancel, drops the steps still waiting of the previous chain
// (by generation, so a timer already queued finds nothing to do). Finish
// runs the waiting steps at once: what comes in while a chain runs (a
// command, a click) then meets the state the whole chain leaves.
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
    // Runs the waiting steps now, then `done`; nothing from within a step.
    void Finish();
    bool IsRunning() const { return m_running; }

private:
    void RunNext(unsigned generation);
    void RunStep(Step &step);

    std::deque<Step> m_steps;
    Step m_done;
    int m_gapMs = 0;
    unsigned m_generation = 0;
    bool m_running = false;
    bool m_inStep = false;
};
