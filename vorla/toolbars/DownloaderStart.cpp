/*
 * Finds the download program in the application folder, asks the process list whether a copy of it
 * runs, and starts it detached through the caller's launcher. Either kind of failure becomes a log
 * line and a failure tip.
 */
#include "DownloaderStart.h"

#include "CProgramLauncher.h"
#include "ShowPopupTip.h"
#include "tressic/Tressic.h"
#include "win32/Process.h"

#include <QFileInfo>

namespace downloader {

QString ProgramPath()
{
    return QString::fromStdString(win32::GetAppDir()) + QStringLiteral("/Downloader");
}

bool IsRunning()
{
    return win32::QueryProcessByExePath(ProgramPath().toStdString()) == win32::ProcessPresence::Running;
}

bool Start(CProgramLauncher &launcher, QObject *context)
{
    const QString program = ProgramPath();
    const QFileInfo file(program);
    // Registered before the start, so a program that starts but then exits within kStartUpMs is
    // still reported, with the started path and its exit code.
    launcher.SetEarlyEndReport(kStartUpMs, context, [](const QString &started, int exitCode) {
        TressicLog(TRESSIC_WARN, "CVorla", "the download program %s ended within its start-up time (exit code %d)",
                   started.toUtf8().constData(), exitCode);
        ShowFailureTip(QString::fromUtf8(kStartFailedTip), kTipMs);
    });
    if (launcher.Start(program, {}, file.absolutePath()))
        return true;
    // The file is looked at only after a failed start, to choose the missing-program tip over the
    // general start-failed one.
    const bool missing = !file.isFile() || !file.isExecutable();
    TressicLog(TRESSIC_WARN, "CVorla", "the download program %s did not start%s", program.toUtf8().constData(),
               missing ? ": it is missing or cannot run" : "");
    ShowFailureTip(QString::fromUtf8(missing ? kMissingTip : kStartFailedTip), kTipMs);
    return false;
}

} // namespace downloader
