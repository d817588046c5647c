/*
 * Page-number and restore-order helpers for live view, with no state of their own.
 */
#include "LiveRules.h"

namespace live {

int NextPageNo(int current, bool forward, int totalPage)
{
    if (current <= 0)
        return 1;
    if (forward)
        return current + 1 > totalPage ? 1 : current + 1;
    return current - 1 < 1 ? 1 : current - 1;
}

int ShownPageNo(int pageNo, int totalPage)
{
    // With no pages at all the tool bar shows 0, whatever was asked.
    return totalPage == 0 ? 0 : pageNo;
}

std::vector<stCameraInfo> RestoreOrder(const std::map<int, stCameraInfo> &remembered)
{
    std::vector<stCameraInfo> order;
    for (const auto &entry : remembered) {
        if (!entry.second.strDeviceSerial.isEmpty())
            order.push_back(entry.second);
    }
    return order;
}

} // namespace live
