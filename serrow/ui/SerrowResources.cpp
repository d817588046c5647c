#include "SerrowResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void InitSerrowQrc()
{
    Q_INIT_RESOURCE(serrow);
}

void InitSerrowResources()
{
    InitSerrowQrc();
}
