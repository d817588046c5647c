#pragma once

// The fixture layout files, and copies of them that a test may change.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace LayoutFixtures {

inline QString Path(const QString& name) { return QStringLiteral(PELLIX_LAYOUT_FIXTURES "/") + name; }

inline QString Copy(const QString& name, const QTemporaryDir& dir)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    QFile::copy(Path(name), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

inline QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace LayoutFixtures
