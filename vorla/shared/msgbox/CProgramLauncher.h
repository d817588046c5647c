// Starting another program, or handing a local file or folder to the
// desktop's default handler. The default starts programs detached through
// win32::StartProcess (no shell, so paths with spaces or quotes pass as they
// are) and opens paths with QDesktopServices; tests put a recorder in its
// place. GUI thread.
#pragma once

#include <QString>
#include <QStringList>

class CProgramLauncher {
public:
    virtual ~CProgramLauncher() = default;

    // False when the program could not be started.
    virtual bool Start(const QString &program, const QStringList &args, const QString &workingDir);
    // A local file or folder, opened as the desktop would on a double click.
    virtual bool OpenLocal(const QString &path);
};
