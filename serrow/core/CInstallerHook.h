// Starts a downloaded installer once at the watchdog's start, and only when
// the settings allow it: off by default, and when on, only a regular file of
// the user's own, not writable by its group or others (nor a symbolic link),
// whose SHA-256 equals the configured
// one. Anything else is logged and not run.
// Thread contract: GUI thread (it blocks while it hashes the file).
#pragma once

#include "CWatchSettings.h"

#include <QString>

#include <functional>

class CInstallerHook {
public:
    enum class Outcome { Disabled, NoFile, Refused, Started, StartFailed };

    // Starts `program` with `argument` as its only argument; true when started.
    using Starter = std::function<bool(const QString &program, const QString &argument)>;

    explicit CInstallerHook(const CWatchSettings &settings, Starter starter = {});

    Outcome LaunchDownloadedInstaller();

    QString InstallerPath() const;

private:
    CWatchSettings m_settings;
    Starter m_starter;
};
