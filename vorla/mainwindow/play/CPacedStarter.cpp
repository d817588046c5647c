#include "CPacedStarter.h"

#include <QTimer>

#include <utility>

CPacedStarter::CPacedStarter(QObject *parent) : QObject(parent) {}

void CPacedStarter::Run(std::deque<Step> steps, int gapMs, Step done)
{
    Cancel();
    m_steps = std::move(steps);
    m_done = std::move(done);
    m_gapMs = gapMs < 0 ? 0 : gapMs;
    m_running = true;
    RunNext(m_generation);
}

void CPacedStarter::Cancel()
{
    ++m_generation;
    m_steps.clear();
    m_done = Step();
    m_running = false;
}

void CPacedStarter::Finish()
{
    if (!m_running || m_inStep)
        return;
    // A timer already queued for the next step finds nothing to do.
    const unsigned generation = ++m_generation;
    while (!m_steps.empty()) {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        RunStep(step);
        if (generation != m_generation)
            return; // the step started a new chain or cancelled this one
    }
    RunNext(generation);
}

void CPacedStarter::RunStep(Step &step)
{
    const bool outer = std::exchange(m_inStep, true);
    step();
    m_inStep = outer;
}

void CPacedStarter::RunNext(unsigned generation)
{
    if (generation != m_generation)
        return;
    if (m_steps.empty()) {
        Step done = std::move(m_done);
        m_done = Step();
        m_running = false;
        if (done)
            done();
        return;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    RunStep(step);
    // The step may have started a new chain or cancelled this one.
    if (generation != m_generation)
        return;
    if (m_steps.empty()) {
        RunNext(generation);
        return;
    }
    QTimer::singleShot(m_gapMs, this, [this, generation] { RunNext(generation); });
}
