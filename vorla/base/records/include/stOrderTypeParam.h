// The order type the page picks for the POS-order marks.
#pragma once

#include <QString>

struct stOrderTypeParam {
    QString orderName;
    int orderType = 0;
};
