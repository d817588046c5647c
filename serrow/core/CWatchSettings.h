// Settings of the watchdog, read once at start from "Serrow.ini" in its
// folder. Every value has the default the program had built in; values out of
// range fall back to it, times below their floor are raised to it, and each
// correction is logged (by key, never the value's text).
#pragma once

#include <QString>

#include <cstdint>

struct CWatchSettings {
    // Watched programs: the video program lies in the watchdog's folder, the
    // sibling in the folder above it. Plain file names only, of at most
    // kMaxNameBytes bytes (UTF-8), as a file system takes them.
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
    // Each attempt ends the video program: faster tries would only keep it
    // down and fill the log.
    static constexpr int kMinRetryMs = 500;

    // The longest file name a file system takes.
    static constexpr int kMaxNameBytes = 255;
    // A settings file holds a few lines; a larger one is not read at all
    // (reading keeps the whole file, and more, in memory), nor anything but
    // a regular file.
    static constexpr qint64 kMaxFileBytes = 64 * 1024;

    // Starting a downloaded installer at start-up: off unless enabled, and
    // then only a file with exactly this SHA-256 (hex).
    bool installerEnabled = false;
    QString installerFolder; // empty: the user's download folder
    QString installerFileName = "VelTenvossSetup.exe";
    QString installerSha256; // 64 hex digits

    // Reads `iniPath`; a missing file gives the defaults.
    static CWatchSettings Load(const QString &iniPath);
    // The settings file beside the program.
    static QString DefaultPath(const QString &appDir);
};
