// Rules of starting live view that need no widget: the page numbers of the pool live view, and the restore order
// after a change of mode.
//
// Thread contract: none (pure functions).
#pragma once

#include "stCameraInfo.h"

#include <map>
#include <vector>

namespace live {

// The page the next pool request asks for: 0 (never asked) becomes 1;
// forward goes up by one and wraps to 1 past `totalPage`; backward goes
// down by one and stops at 1.
int NextPageNo(int current, bool forward, int totalPage);

// The page number the tool bar shows for a received page.
int ShownPageNo(int pageNo, int totalPage);

// The remembered live views in ascending window order, those without a
// device serial left out: the k-th entry restarts in window k.
std::vector<stCameraInfo> RestoreOrder(const std::map<int, stCameraInfo> &remembered);

} // namespace live
