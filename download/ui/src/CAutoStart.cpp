#include "download/ui/CAutoStart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A path in the Exec key: quoted, with the characters the desktop entry
// format reserves inside quotes escaped.
QString ExecArgument(const QString &program)
{
    QString quoted;
    for (QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // The entry's own escape rules then double every backslash.
    quoted.replace('\\', QStringLiteral("\\\\"));
    return '"' + quoted + '"';
}

} // namespace

QString CAutoStart::EntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/Downloader.desktop");
}

QByteArray CAutoStart::EntryText(const QString &program)
{
    // A control character (a line feed) would end the key early: no entry.
    for (QChar c : program)
        if (c.category() == QChar::Other_Control)
            return {};
    const QString exec = program;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Downloader\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(ExecArgument(exec))
        .toUtf8();
}

bool CAutoStart::Apply(bool on, const QString &program)
{
    const QString path = EntryPath();
    if (!on)
        return !QFile::exists(path) || QFile::remove(path);
    const QByteArray text = EntryText(program);
    if (text.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    return file.commit();
}

bool CAutoStart::IsOn()
{
    return QFile::exists(EntryPath());
}
