// One received page of the channel list.
#pragma once

#include "stCameraInfo.h"

#include <vector>

struct stChannelPageInfo {
    std::vector<stCameraInfo> rows;
    int pageNo = 0;
    int pageSize = 0;
    int total = 0;
    int totalPage = 0;
};
