// Paging state of the POS-order answer.
#pragma once

#include "stPosOrderInfo.h"

#include <QString>
#include <vector>

// A default page is the first and not the last; copying a page copies its rows rather than sharing
// them.
struct stPosOrderPage {
    bool hasNextPage = false;
    bool hasPreviousPage = false;
    bool firstPage = true;
    bool lastPage = false;
    int pageNo = 0;
    int pageSize = 0;
    int total = 0;
    int totalPage = 0;
    QString key;
    std::vector<stPosOrderInfo> rows;
};
