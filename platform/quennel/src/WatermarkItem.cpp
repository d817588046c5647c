/*
 * Converts the C watermark items into WatermarkItem values, reading each text as UTF-16 up to its
 * terminator or 127 units, whichever comes first.
 */
#include "WatermarkItem.h"

namespace quennel {

std::vector<WatermarkItem> WatermarkItemsFrom(const QN_WATERMARK_ITEM *items, int count)
{
    constexpr int kMaxUnits = 127;
    constexpr int kDefaultFontSize = 20;
    std::vector<WatermarkItem> out;
    for (int i = 0; i < count; ++i) {
        const QN_WATERMARK_ITEM &src = items[i];
        WatermarkItem item;
        item.x = src.nX;
        item.y = src.nY;
        int n = 0;
        while (n < kMaxUnits && src.szText[n])
            ++n;
        item.text = QString::fromUtf16(reinterpret_cast<const char16_t *>(src.szText), n);
        item.color = QColor(src.byColor[0], src.byColor[1], src.byColor[2]);
        item.transparency = src.fTransparency;
        // Sizes outside 1 to 511 fall back to 20 pixels.
        item.fontSize = src.nFontSize > 0 && src.nFontSize < 512 ? src.nFontSize : kDefaultFontSize;
        // Items with empty text are dropped, so the result can be shorter than count.
        if (!item.text.isEmpty())
            out.push_back(item);
    }
    return out;
}

} // namespace quennel
