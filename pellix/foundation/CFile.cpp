/*
 * Reads text files as UTF-8, either one file or several files from one folder joined in list
 * order.
 */
#include "pellix/foundation/CFile.h"

#include <QDebug>
#include <QFile>

namespace Pellix {

QString CFile::ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty string after a debug message.
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("Unable to open %1: %2").arg(path, file.errorString());
        return QString();
    }
    QByteArray bytes = file.readAll();
    file.close();
    // Text stops at the first NUL byte: bytes "ab\0cd" give "ab".
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
    }
    return QString::fromUtf8(bytes);
}

QString CFile::ReadAll(const QStringList& names, const QString& folder)
{
    QString base = folder;
    // A slash is added only when missing, so "data" and "data/" both give "data/name".
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    QString text;
    // A file that fails to open adds nothing, so the result can be partial.
    for (const QString& name : names) {
        text += ReadAll(base + name);
    }
    return text;
}

}  // namespace Pellix
