/*
 * Starts programs detached through win32::StartProcess and opens local paths with
 * QDesktopServices. Once SetEarlyEndReport has stored a callback and a live context, Start gives
 * each process a watch that turns its wait status into a shell-style exit code and queues early
 * failures onto the application object's thread.
 */
#include "CProgramLauncher.h"

#include "win32/Process.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QUrl>

#include <sys/wait.h>

namespace {
// The exit code as a shell gives it.
int ExitCodeOf(int waitStatus)
{
    // A death by signal maps to 128 plus its number, e.g. SIGKILL (9) gives 137; a status that
    // neither exited nor was signalled gives -1.
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}
} // namespace

bool CProgramLauncher::Start(const QString &program, const QStringList &args, const QString &workingDir)
{
    std::vector<std::string> arguments;
    for (const QString &arg : args)
        arguments.push_back(arg.toStdString());
    std::function<void(int)> watch;
    if (m_earlyEnd && m_earlyEndContext) {
        QElapsedTimer clock;
        clock.start();
        // The context is checked on the GUI thread, where it may have gone
        // meanwhile; the application carries the report there.
        QPointer<QObject> context = m_earlyEndContext;
        watch = [clock, withinMs = m_earlyEndMs, context, ended = m_earlyEnd, program](int status) {
            const int code = ExitCodeOf(status);
            // E.g. with withinMs 2000, code 127 after 500 ms is reported; the same code after 2500
            // ms, or code 0, is not.
            if (code == 0 || clock.elapsed() > withinMs)
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [context, ended, program, code] {
                    if (context)
                        ended(program, code);
                },
                Qt::QueuedConnection);
        };
    }
    // Only a result above zero counts as started.
    return win32::StartProcess(program.toStdString(), arguments, workingDir.toStdString(), std::move(watch)) > 0;
}

bool CProgramLauncher::OpenLocal(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CProgramLauncher::SetEarlyEndReport(int withinMs, QObject *context, EarlyEnd ended)
{
    m_earlyEndMs = withinMs;
    m_earlyEndContext = context;
    m_earlyEnd = std::move(ended);
}
