// The programs that load the toolkit get the Windows font names that its
// style sheets and fonts use mapped to installed faces, without a call of
// their own: once, as soon as their application object exists.
#include "fontmap/FontMap.h"

#include <QCoreApplication>

namespace {

void MapWindowsFontNames() { fontmap::InstallFontSubstitutions(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(MapWindowsFontNames)
