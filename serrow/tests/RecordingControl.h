// Wraps a process control and writes down what the watchdog asked of it, in
// order, and how deep start calls nested.
#pragma once

#include "IProcessControl.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include <memory>

struct ControlTrace {
    QStringList events; // "end <name>", "ended <name>", "start <path>"
    QList<win32::EndResult> ends;
    int startDepth = 0;
    int maxStartDepth = 0;
    bool unknown = false; // answer Unknown to every query
};

class RecordingControl : public IProcessControl {
public:
    RecordingControl(std::unique_ptr<IProcessControl> inner, std::shared_ptr<ControlTrace> trace)
        : m_inner(std::move(inner)), m_trace(std::move(trace))
    {}

    win32::ProcessPresence Query(const QString &path) override
    {
        return m_trace->unknown ? win32::ProcessPresence::Unknown : m_inner->Query(path);
    }

    // Ends are written down by the program's name.
    void EndAsync(const QString &path, QObject *context, std::function<void(const win32::EndResult &)> done) override
    {
        const QString name = QFileInfo(path).fileName();
        m_trace->events << "end " + name;
        auto trace = m_trace;
        m_inner->EndAsync(path, context, [trace, name, done](const win32::EndResult &r) {
            trace->events << "ended " + name;
            trace->ends << r;
            done(r);
        });
    }

    bool StartDetached(const QString &path) override
    {
        m_trace->maxStartDepth = std::max(m_trace->maxStartDepth, ++m_trace->startDepth);
        m_trace->events << "start " + path;
        bool ok = m_inner->StartDetached(path);
        --m_trace->startDepth;
        return ok;
    }

private:
    std::unique_ptr<IProcessControl> m_inner;
    std::shared_ptr<ControlTrace> m_trace;
};
