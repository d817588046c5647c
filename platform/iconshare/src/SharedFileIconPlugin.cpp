#include "iconshare/SharedFileIconPlugin.h"

#include "SharedFileIconEngine.h"

QIconEngine *SharedFileIconPlugin::create(const QString &)
{
    // QIcon adds the file to the engine itself. Null while the shared icon
    // itself is made: Qt then uses its own engine.
    return iconshare::SharedFileIconEngine::MakingShared() ? nullptr : new iconshare::SharedFileIconEngine;
}

int SharedFileIconPlugin::SharedFiles()
{
    return iconshare::SharedFileIconEngine::SharedCount();
}
