#include "CProgramLauncher.h"

#include "win32/Process.h"

#include <QDesktopServices>
#include <QUrl>

bool CProgramLauncher::Start(const QString &program, const QStringList &args, const QString &workingDir)
{
    std::vector<std::string> arguments;
    for (const QString &arg : args)
        arguments.push_back(arg.toStdString());
    return win32::StartProcess(program.toStdString(), arguments, workingDir.toStdString()) > 0;
}

bool CProgramLauncher::OpenLocal(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
