// One clustered mark of the time line: the 16 x 16 square drawn and
// hit-tested, and the items behind it in list order (POS orders or events).
#pragma once

#include <QRect>

#include <vector>

template <typename Item> struct stMarkGroup {
    QRect rect;
    std::vector<Item> items;
};
