#pragma once

#include "pellix/PellixExport.h"

#include <QString>

namespace Pellix {

class PELLIX_EXPORT CDir {
public:
    // Creates one folder (relative to the current directory) with the user's
    // default permissions.
    static bool MkDir(const QString& path);
    // Creates a folder with any missing parents.
    static bool MkPath(const QString& path);
};

}  // namespace Pellix
