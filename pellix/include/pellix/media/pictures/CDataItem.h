#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CMultiPairData.h"

namespace Pellix {

// The host's own data for one picture of a picture list: key/value pairs.
class PELLIX_EXPORT CDataItem : public CMultiPairData {};

}  // namespace Pellix
