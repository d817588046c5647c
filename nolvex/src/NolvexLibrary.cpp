// The library's own object file; the playback code comes whole from nolvex_core.
#include "nolvex/CNolvex.h"
