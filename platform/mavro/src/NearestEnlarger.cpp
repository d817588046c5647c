#include "NearestEnlarger.h"

#include <cstdint>
#include <cstring>

namespace mavro {

bool NearestEnlarger::Worthwhile(const QSize &from, const QSize &to)
{
    return !from.isEmpty() && to.width() >= 2 * from.width() && to.height() >= 2 * from.height() &&
           to.width() <= 4096 && to.height() <= 4096;
}

void NearestEnlarger::Enlarge(const QImage &src, uchar *dstBits, int dstStride, const QSize &dstSize)
{
    const int sw = src.width(), sh = src.height(), dw = dstSize.width(), dh = dstSize.height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    if (int(m_columns.size()) != dw || m_sourceWidth != sw) {
        m_columns.resize(size_t(dw));
        // Sampled at pixel centres, as the painter does.
        for (int x = 0; x < dw; ++x)
            m_columns[size_t(x)] = int((int64_t(2 * x + 1) * sw) / (2 * int64_t(dw)));
        m_sourceWidth = sw;
    }
    int previous = -1;
    for (int y = 0; y < dh; ++y) {
        const int sy = int((int64_t(2 * y + 1) * sh) / (2 * int64_t(dh)));
        auto *d = reinterpret_cast<uint32_t *>(dstBits + ptrdiff_t(y) * dstStride);
        if (sy == previous) {
            std::memcpy(d, dstBits + ptrdiff_t(y - 1) * dstStride, size_t(dw) * 4);
            continue;
        }
        previous = sy;
        const auto *s = reinterpret_cast<const uint32_t *>(src.constScanLine(sy));
        const int *cols = m_columns.data();
        for (int x = 0; x < dw; ++x)
            d[x] = s[cols[x]];
    }
}

} // namespace mavro
