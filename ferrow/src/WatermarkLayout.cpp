/*
 * Lays the watermark out as a grid. The column count comes from the picture width against the
 * text's byte length, and three rows split the height. Every cell gets the same UTF-16 text, in
 * white at 0.4 transparency, size 20, with a fixed font path. Items fill column by column, so a
 * cell's index is c*3+r. At most 12 of the 14 slots are written; the rest stay zero from the
 * memset.
 */
#include "WatermarkLayout.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace ferrow {
namespace {

constexpr int kRows = 3;
constexpr int kMaxColumns = 4;
constexpr unsigned kCharWidth = 11;
const char kFontPath[] = "C:\\Windows\\Fonts\\calibri.ttf";

} // namespace

int LayoutWatermark(const std::string &text, unsigned int width, unsigned int height,
                    QN_WATERMARK_ITEM items[kMaxWatermarkItems])
{
    if (text.empty())
        return -1;
    // Both programs fill the text from Qt as UTF-8.
    QString wide = QString::fromUtf8(text.data(), int(text.size()));
    if (wide.startsWith(QChar(0xFEFF)))
        wide.remove(0, 1);
    // For "abc": cell 33, so width 200 / 66 gives 3 columns of cellWidth 66. Height 90 gives
    // rowHeight 30, which puts column 1, row 1 at (99, 45).
    const unsigned cell = unsigned(text.size()) * kCharWidth;
    const int columns = std::clamp(int(width / (2 * cell)), 1, kMaxColumns);
    std::memset(items, 0, sizeof(QN_WATERMARK_ITEM) * kMaxWatermarkItems);
    const int cellWidth = int(width) / columns;
    const int rowHeight = int(height) / kRows;
    // Cut to 127 UTF-16 units, so the terminator at index 127 still fits.
    const int units = std::min(wide.size(), 127);
    int n = 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            QN_WATERMARK_ITEM &item = items[n++];
            item.nX = c * cellWidth + (r == 1 ? cellWidth / 2 : 0);
            item.nY = r * rowHeight + rowHeight / 2;
            for (int i = 0; i < units; ++i)
                item.szText[i] = wide.at(i).unicode();
            item.szText[units] = 0;
            item.byColor[0] = item.byColor[1] = item.byColor[2] = 255;
            item.fTransparency = 0.4f;
            item.nFontSize = 20;
            std::strncpy(item.szFontPath, kFontPath, sizeof item.szFontPath - 1);
            item.fReserved = 0.0f;
        }
    }
    return n;
}

} // namespace ferrow
