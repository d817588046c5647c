/*
 * Registers the library's image resources once, however many callers or threads ask.
 */
#include "BrantelImages.h"

#include <QtGlobal>

#include <mutex>

static void InitBrantelResource()
{
    Q_INIT_RESOURCE(brantel);
}

void Brantel::InitBrantelImages()
{
    static std::once_flag once;
    std::call_once(once, InitBrantelResource);
}
