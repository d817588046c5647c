// IProcessControl over the win32 process helpers: programs matched by the
// file /proc/<pid>/exe names, ends on worker threads, starts without a shell.
// Thread contract: GUI thread; the destructor waits for ends still running.
#pragma once

#include "IProcessControl.h"

#include <cstdint>
#include <future>
#include <list>

class CSystemProcessControl : public IProcessControl {
public:
    explicit CSystemProcessControl(uint32_t graceMs);
    ~CSystemProcessControl() override;

    win32::ProcessPresence Query(const QString &path) override;
    void EndAsync(const QString &path, QObject *context, std::function<void(const win32::EndResult &)> done) override;
    bool StartDetached(const QString &path) override;

private:
    void DropFinished();

    uint32_t m_graceMs;
    std::list<std::future<void>> m_pending;
};
