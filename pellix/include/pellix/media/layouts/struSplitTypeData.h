#pragma once

namespace Pellix {

// Split-screen layout type: the key of a layout in the layout XML. Only the
// values matter (0 none, 1 single window, 201 to 205 custom layouts).
struct struSplitTypeData {
    enum SplitType : int {};
};

}  // namespace Pellix
