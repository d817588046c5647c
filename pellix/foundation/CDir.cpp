#include "pellix/foundation/CDir.h"

#include <QDir>

namespace Pellix {

bool CDir::MkDir(const QString& path)
{
    // Permissions stay as the user's umask gives them: widening them to
    // everyone would let other accounts write into the user's folders.
    return QDir(QDir::currentPath()).mkdir(path);
}

bool CDir::MkPath(const QString& path) { return QDir(QDir::currentPath()).mkpath(path); }

}  // namespace Pellix
