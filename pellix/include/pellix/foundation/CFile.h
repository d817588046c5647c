#pragma once

#include "pellix/PellixExport.h"

#include <QString>
#include <QStringList>

namespace Pellix {

// Reads text files whole (style sheets built from several files).
class PELLIX_EXPORT CFile {
public:
    static QString ReadAll(const QString& path);
    static QString ReadAll(const QStringList& names, const QString& folder);
};

}  // namespace Pellix
