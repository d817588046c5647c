#include "NearestEnlarger.h"

#include <algorithm>
#include <cstring>

namespace mavro {

namespace {
// Source row or column of a target one, sampled at pixel centres as the
// painter does.
int SourceIndex(int target, int sourceLength, int targetLength)
{
    return int((int64_t(2 * target + 1) * sourceLength) / (2 * int64_t(targetLength)));
}
} // namespace

bool NearestEnlarger::Worthwhile(const QSize &from, const QSize &to)
{
    return !from.isEmpty() && to.width() >= 2 * from.width() && to.height() >= 2 * from.height() &&
           to.width() <= 4096 && to.height() <= 4096;
}

void NearestEnlarger::PrepareColumns(int sourceWidth, int targetWidth)
{
    if (int(m_columns.size()) == targetWidth && m_sourceWidth == sourceWidth)
        return;
    m_columns.resize(size_t(targetWidth));
    for (int x = 0; x < targetWidth; ++x)
        m_columns[size_t(x)] = SourceIndex(x, sourceWidth, targetWidth);
    m_sourceWidth = sourceWidth;
}

void NearestEnlarger::TakeRows(const uchar *strip, int stride, int first, int count, int sourceHeight, uchar *dstBits,
                               int dstStride, const QSize &dstSize, int *y) const
{
    const int dw = dstSize.width(), dh = dstSize.height();
    const int *cols = m_columns.data();
    for (; *y < dh; ++*y) {
        const int row = *y;
        const int sy = SourceIndex(row, sourceHeight, dh);
        if (sy >= first + count)
            return;
        auto *d = reinterpret_cast<uint32_t *>(dstBits + ptrdiff_t(row) * dstStride);
        if (row > 0 && sy == SourceIndex(row - 1, sourceHeight, dh)) {
            std::memcpy(d, dstBits + ptrdiff_t(row - 1) * dstStride, size_t(dw) * 4);
            continue;
        }
        const auto *s = reinterpret_cast<const uint32_t *>(strip + ptrdiff_t(sy - first) * stride);
        for (int x = 0; x < dw; ++x)
            d[x] = s[cols[x]];
    }
}

void NearestEnlarger::Enlarge(const QImage &src, uchar *dstBits, int dstStride, const QSize &dstSize)
{
    const int sw = src.width(), sh = src.height();
    if (sw <= 0 || sh <= 0 || dstSize.isEmpty())
        return;
    PrepareColumns(sw, dstSize.width());
    int y = 0;
    TakeRows(src.constBits(), int(src.bytesPerLine()), 0, sh, sh, dstBits, dstStride, dstSize, &y);
}

bool NearestEnlarger::Resample(const QSize &from, const ConvertRows &convert, uchar *dstBits, int dstStride,
                               const QSize &dstSize)
{
    const int sw = from.width(), sh = from.height(), dh = dstSize.height();
    if (sw <= 0 || sh <= 0 || dstSize.isEmpty())
        return false;
    PrepareColumns(sw, dstSize.width());
    m_strip.resize(size_t(sw) * kStripRows);
    uchar *strip = reinterpret_cast<uchar *>(m_strip.data());
    const int stride = sw * 4;
    int y = 0;
    for (int first = 0; first < sh && y < dh; first += kStripRows) {
        const int count = std::min(kStripRows, sh - first);
        // A large shrink samples no row of some strips.
        if (SourceIndex(y, sh, dh) >= first + count)
            continue;
        if (!convert(first, count, strip, stride))
            return false;
        TakeRows(strip, stride, first, count, sh, dstBits, dstStride, dstSize, &y);
    }
    return true;
}

} // namespace mavro
