// Where the watermark texts go: a grid of 3 rows by 1-4 columns, the middle
// row shifted half a cell to the right.
#pragma once

#include "quennel/Quennel.h"

#include <string>

namespace ferrow {

constexpr int kMaxWatermarkItems = 14;

// Fills items for a picture of width x height and answers the item count;
// -1 (items untouched) for an empty text. The text is UTF-8.
int LayoutWatermark(const std::string &text, unsigned int width, unsigned int height,
                    QN_WATERMARK_ITEM items[kMaxWatermarkItems]);

} // namespace ferrow
