// What the watchdog does to other programs: ask whether one runs, end it and
// start it. The system form is CSystemProcessControl; tests put in their own.
// Thread contract: called on the GUI thread; EndAsync's `done` also runs there.
#pragma once

#include "win32/Process.h"

#include <QString>

#include <functional>

class QObject;

class IProcessControl {
public:
    virtual ~IProcessControl() = default;

    // The current user's processes running the program file at `path`; a
    // copy of the same name in another folder is another program.
    virtual win32::ProcessPresence Query(const QString &path) = 0;
    // Ends them (SIGTERM, SIGKILL after the grace time) without blocking the
    // caller; `done` runs later through `context`'s event loop, never when
    // `context` is gone.
    virtual void EndAsync(const QString &path, QObject *context,
                          std::function<void(const win32::EndResult &)> done) = 0;
    // Starts the program detached with its own path as the only argument.
    virtual bool StartDetached(const QString &path) = 0;
};
