// What the download benchmarks share: the Qt application, the folder they
// write in, and a start time on a day when the simulated cloud recorded.
#pragma once

#include "halvane/Catalogue.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>

#include <cstdlib>

namespace bench {

inline const char kSerial[] = "HLVN00000001";

inline void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "dlengine_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

// BENCH_DIR chooses the folder (default: the current folder).
inline QString BaseDir()
{
    const char *env = std::getenv("BENCH_DIR");
    return env && *env ? QString::fromLocal8Bit(env) : QDir::currentPath();
}

// 10:00 of a recent day on which channel 1 has recordings.
inline QDateTime RecordedStart()
{
    auto catalogue = halvane::Catalogue::Current();
    const halvane::ChannelInfo *ch = catalogue->FindChannel(kSerial, 1);
    for (int back = 1; back < 30; ++back) {
        const QDateTime start(QDate::currentDate().addDays(-back), QTime(10, 0));
        if (ch && catalogue->HasRecordingOn(*ch, time_t(start.toSecsSinceEpoch())))
            return start;
    }
    return QDateTime();
}

} // namespace bench
