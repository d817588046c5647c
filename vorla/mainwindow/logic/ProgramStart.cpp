/*
 * The start steps live here. Toolkit messages go to the log at a mapped level, and a DPI-based
 * scale factor goes into the environment. mallopt and malloc_trim tune the allocator, giving way
 * to environment settings. The crash handler starts with an optional dump folder.
 */
#include "ProgramStart.h"

#include "ScaleFactorRule.h"

#include "rellik/Rellik.h"
#include "tressic/PrivateDir.h"
#include "tressic/Tressic.h"
#include "win32/Screen.h"

#include <QtGlobal>

#include <malloc.h>

namespace startup {

namespace {

int LogLevelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return TRESSIC_DEBUG;
    case QtInfoMsg:
        return TRESSIC_INFO;
    case QtWarningMsg:
        return TRESSIC_WARN;
    case QtCriticalMsg:
    case QtFatalMsg:
        break;
    }
    // Critical and fatal both land at error level.
    return TRESSIC_ERROR;
}

// A fatal message still ends the program: the toolkit aborts after this.
void QtMessageToLog(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // The text goes in as a %s argument, so a percent sign in a message is never read as a format.
    TressicLog(LogLevelOf(type), "Qt", "%s", text.toUtf8().constData());
}

} // namespace

void RouteQtMessagesToLog()
{
    qInstallMessageHandler(&QtMessageToLog);
}

QString ApplyScaleFactor()
{
    win32::SetProcessDPIAware();
    win32::HDC dc = win32::GetDC(nullptr);
    const int dpiX = win32::GetDeviceCaps(dc, win32::LOGPIXELSX);
    const int dpiY = win32::GetDeviceCaps(dc, win32::LOGPIXELSY);
    win32::ReleaseDC(nullptr, dc);
    const int width = win32::GetSystemMetrics(win32::SM_CXSCREEN);
    const QString factor = ScaleFactorText(dpiX, dpiY, width);
    if (!factor.isEmpty())
        qputenv("QT_SCALE_FACTOR", factor.toLatin1());
    return factor;
}

int LimitAllocatorPools()
{
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        return 0;
    // mallopt returns 1 on success; a refusal reports 0, like an environment override.
    return mallopt(M_ARENA_MAX, kAllocatorPools) == 1 ? kAllocatorPools : 0;
}

bool FixAllocatorThresholds()
{
    // If any of these is set, neither threshold is changed.
    for (const char *name : {"MALLOC_MMAP_THRESHOLD_", "MALLOC_TRIM_THRESHOLD_", "GLIBC_TUNABLES"})
        if (qEnvironmentVariableIsSet(name))
            return false;
    // If the first call fails, the second is not tried.
    return mallopt(M_MMAP_THRESHOLD, kAllocatorBigBlock) == 1 && mallopt(M_TRIM_THRESHOLD, kAllocatorBigBlock) == 1;
}

bool ReturnFreedMemory()
{
    // malloc_trim returns 1 when it released memory, 0 when it had none to release.
    return malloc_trim(0) == 1;
}

std::string StartCrashReports(bool dumpSwitchOn)
{
    std::string folder;
    if (dumpSwitchOn) {
        std::string why;
        folder = tressic::EnsureUserStateDir(kDumpFolder, &why);
        // The folder is then empty, and crash handling still starts, without dumps.
        if (folder.empty())
            TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "no crash dumps: %s", why.c_str());
    }
    rellik::setDumpFolder(folder);
    rellik::setOption(kCrashOption);
    // The log's last lines are still on their way when a thread crashes.
    rellik::setLastStep([] { tressic::WriteQueuedLinesOnCrash(); });
    rellik::start();
    return folder;
}

} // namespace startup
