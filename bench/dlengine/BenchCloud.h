// What the download benchmarks share: the Qt application, the folder they
// write in, and a start time on a day when the simulated cloud recorded.
#pragma once

#include "download/engine/Appfun.h"
#include "download/engine/CTesmarWapper.h"
#include "download/engine/SqlMgr.h"
#include "halvane/Catalogue.h"
#include "halvane/HalvaneSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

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

// A fresh application folder (settings, databases, temporary folder) and
// the simulated cloud of a download process, unpaced.
struct Setting {
    QTemporaryDir dir{BaseDir() + QStringLiteral("/dlbench-XXXXXX")};
    Setting()
    {
        EnsureApp();
        Appfun::SetAppDirForTest(dir.path());
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        QFile ini(dir.path() + "/Vorla.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("[Record]\nstandartmp4=1\n[Switch]\ndebug=0\n");
        ini.close();
        halvane::SetDownloadProcess(true);
        halvane::SetDownloadPace(0);
        CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey");
    }
    ~Setting()
    {
        CTesmarWapper::Tesmar_FiniLib_SDK();
        SqlMgr::releaseInstance();
        Appfun::SetAppDirForTest(QString());
        qunsetenv("TMPDIR");
    }
};

} // namespace bench
