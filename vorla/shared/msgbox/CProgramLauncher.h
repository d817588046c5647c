// Starting another program, or handing a local file or folder to the
// desktop's default handler. The default starts programs detached through
// win32::StartProcess (no shell, so paths with spaces or quotes pass as they
// are) and opens paths with QDesktopServices; tests put a recorder in its
// place. GUI thread.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

class CProgramLauncher {
public:
    virtual ~CProgramLauncher() = default;

    // False when the program could not be started.
    virtual bool Start(const QString &program, const QStringList &args, const QString &workingDir);
    // A local file or folder, opened as the desktop would on a double click.
    virtual bool OpenLocal(const QString &path);

    // What the default Start reports of the programs it starts: one that
    // ends within `withinMs` with a code other than 0 (a missing library:
    // 127) or by a signal is passed to `ended` on the GUI thread, while
    // `context` lives, with its exit code (128 + the signal's number).
    using EarlyEnd = std::function<void(const QString &program, int exitCode)>;
    void SetEarlyEndReport(int withinMs, QObject *context, EarlyEnd ended);

private:
    int m_earlyEndMs = 0;
    QPointer<QObject> m_earlyEndContext;
    EarlyEnd m_earlyEnd;
};
