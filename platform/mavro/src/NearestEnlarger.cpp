#include "NearestEnlarger.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace mavro {

namespace {
// Source row or column of a target one, sampled at pixel centres as the
// painter does.
int SourceIndex(int target, int sourceLength, int targetLength)
{
    return int((int64_t(2 * target + 1) * sourceLength) / (2 * int64_t(targetLength)));
}

void GatherPlain(const uint32_t *source, int /*sourceWidth*/, const int *columns, uint32_t *row, int width)
{
    for (int x = 0; x < width; ++x)
        row[x] = source[columns[x]];
}

#if defined(__x86_64__)
// Sixteen pixels at a time where they come from 32 neighbouring source
// pixels (any enlargement, a shrink to half or more): two loads and one
// permutation. The plain loop takes a pixel at a time and was the port's
// costliest step after decoding.
__attribute__((target("avx512f"))) void GatherAvx512(const uint32_t *source, int sourceWidth, const int *columns,
                                                     uint32_t *row, int width)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const int base = columns[x];
        if (columns[x + 15] - base >= 32 || base + 32 > sourceWidth) {
            GatherPlain(source, sourceWidth, columns + x, row + x, 16);
            continue;
        }
        const __m512i low = _mm512_loadu_si512(source + base);
        const __m512i high = _mm512_loadu_si512(source + base + 16);
        const __m512i at = _mm512_sub_epi32(_mm512_loadu_si512(columns + x), _mm512_set1_epi32(base));
        _mm512_storeu_si512(row + x, _mm512_permutex2var_epi32(low, at, high));
    }
    GatherPlain(source, sourceWidth, columns + x, row + x, width - x);
}
#endif

using GatherFn = void (*)(const uint32_t *, int, const int *, uint32_t *, int);

GatherFn ChooseGather()
{
#if defined(__x86_64__)
    __builtin_cpu_init(); // may run before the constructor that fills in the processor's features
    if (__builtin_cpu_supports("avx512f"))
        return &GatherAvx512;
#endif
    return &GatherPlain;
}

const GatherFn kGather = ChooseGather();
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
                               int dstStride, const QSize &dstSize, int *y)
{
    const int dw = dstSize.width(), dh = dstSize.height();
    const int *cols = m_columns.data();
    m_row.resize(size_t(dw));
    uint32_t *row = m_row.data();
    for (; *y < dh; ++*y) {
        const int target = *y;
        const int sy = SourceIndex(target, sourceHeight, dh);
        if (sy >= first + count)
            return;
        auto *d = dstBits + ptrdiff_t(target) * dstStride;
        if (target > 0 && sy == SourceIndex(target - 1, sourceHeight, dh)) {
            std::memcpy(d, row, size_t(dw) * 4);
            continue;
        }
        // Gathered in the cache, then stored a line at a time: pixel by
        // pixel stores into a picture not in the cache stall on every line.
        const auto *s = reinterpret_cast<const uint32_t *>(strip + ptrdiff_t(sy - first) * stride);
        kGather(s, m_sourceWidth, cols, row, dw);
        std::memcpy(d, row, size_t(dw) * 4);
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
