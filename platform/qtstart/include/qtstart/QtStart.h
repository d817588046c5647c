// Called first in main(), before the application object: the suite draws with
// the raster engine only, so Qt's X11 integration need not load a GL driver
// (software GL alone is tens of megabytes resident and slows the start).
// A value the user set is kept.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace qtstart {

inline void WithoutGl()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

} // namespace qtstart
