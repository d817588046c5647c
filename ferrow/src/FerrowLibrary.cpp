// The library's own object file; the conversion code comes whole from ferrow_core.
#include "ferrow/CFerrow.h"
