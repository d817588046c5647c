// The plug-in's own object file; the upload code comes whole from tollan_core.
#include "tollan/Tollan.h"
