// Settings of the watchdog, read once at start from "Serrow.ini" in its
// folder. Every value has the default the program had built in; values out of
// range fall back to it.
#pragma once

#include <QString>

#include <cstdint>

struct CWatchSettings {
    // Watched programs: the video program lies in the watchdog's folder, the
    // sibling in the folder above it. Plain file names only.
    QString videoProgram = "Vorla";
    QString siblingProgram = "Dunmere";
    // The sibling's local port, shown in its row.
    uint16_t port = 14510;

    // Grace time between SIGTERM and SIGKILL when a program is ended.
    int killTimeoutMs = 3000;
    int checkIntervalMs = 5000;
    // A shorter interval would keep a core busy reading the process list.
    static constexpr int kMinCheckIntervalMs = 500;
    // Pause of the one-key repair between ending both programs and the restart.
    int repairDelayMs = 1200;
    // A sibling that does not come up is tried again after retryBaseMs,
    // doubling up to retryMaxMs, at most maxRestartAttempts times in a row.
    int retryBaseMs = 5000;
    int retryMaxMs = 60000;
    int maxRestartAttempts = 5;

    // Starting a downloaded installer at start-up: off unless enabled, and
    // then only a file with exactly this SHA-256 (hex).
    bool installerEnabled = false;
    QString installerFolder; // empty: the user's download folder
    QString installerFileName = "VelTenvossSetup.exe";
    QString installerSha256;

    // Reads `iniPath`; a missing file gives the defaults.
    static CWatchSettings Load(const QString &iniPath);
    // The settings file beside the program.
    static QString DefaultPath(const QString &appDir);
};
