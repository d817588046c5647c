/*
 * Explicitly instantiates CUiSingleton<CWaitWatcher> here, in one translation unit.
 */
#include "pellix/dialogs/CWaitWatcher.h"

namespace Pellix {

template class CUiSingleton<CWaitWatcher>;

}  // namespace Pellix
