/*
 * Holds the process-wide factory pointer, unowned, which instance returns.
 */
#include "activeqt/QAxFactory.h"

namespace {
QAxFactory *g_pFactory = nullptr;
}

QAxFactory *QAxFactory::instance()
{
    return g_pFactory;
}

void QAxFactory::setInstance(QAxFactory *factory)
{
    g_pFactory = factory;
}
