#include "brantel/BrantelResource.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <atomic>

namespace Brantel {

namespace {

// The package is read under a private root first, so its own style sheet is
// found even when another package at the root holds one at the same path.
QString ReadOwnStyleSheet(const QString &path)
{
    static std::atomic<int> next{0};
    const QString root = QStringLiteral("/brantel-loading-%1").arg(next++);
    if (!QResource::registerResource(path, root))
        return QString();
    QString sheet;
    QFile file(QLatin1Char(':') + root + QString::fromLatin1(kSkinStyleSheetPath).mid(1));
    if (file.open(QIODevice::ReadOnly))
        sheet = QString::fromUtf8(file.readAll());
    QResource::unregisterResource(path, root);
    return sheet;
}

} // namespace

bool InitResource(const QString &path, QString &styleSheet, bool append)
{
    if (!append)
        styleSheet.clear();
    // A file shorter than a package's header is no package; Qt 5.15 would
    // keep its read buffer of an empty one.
    constexpr qint64 kPackageHeaderBytes = 20; // "qres", version, three offsets
    const QFileInfo info(path);
    if (!info.isFile() || info.size() < kPackageHeaderBytes || !QResource::registerResource(path))
        return false;
    styleSheet += ReadOwnStyleSheet(path);
    return true;
}

} // namespace Brantel
