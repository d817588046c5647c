#include "SerrowResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initSerrowQrc()
{
    Q_INIT_RESOURCE(serrow);
}

void InitSerrowResources()
{
    initSerrowQrc();
}
