#include "ItemViewScrollBars.h"

#include <QScrollBar>

// Until the toolkit's slim bars are part of the library, plain bars stand in.
#if __has_include("pellix/foundation/CHorScrollBar.h") && __has_include("pellix/foundation/CVerScrollBar.h")
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"
#define PELLIX_HAVE_TOOLKIT_SCROLLBARS 1
#endif

namespace Pellix {

QScrollBar* NewItemViewHorScrollBar()
{
#ifdef PELLIX_HAVE_TOOLKIT_SCROLLBARS
    return new CHorScrollBar(nullptr);
#else
    return new QScrollBar(Qt::Horizontal, nullptr);
#endif
}

QScrollBar* NewItemViewVerScrollBar()
{
#ifdef PELLIX_HAVE_TOOLKIT_SCROLLBARS
    return new CVerScrollBar(nullptr);
#else
    return new QScrollBar(Qt::Vertical, nullptr);
#endif
}

}  // namespace Pellix
