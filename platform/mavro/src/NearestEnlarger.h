// Resamples a 32-bit picture to a window's size, nearest pixel, for a
// plain copy on paint, on the port's thread. Rows that repeat a source row
// are copied whole, which makes enlarging by two or more much cheaper than
// the painter's per-pixel scaled draw. Resample takes the picture a strip of
// rows at a time from its converter, so each target row reads source pixels
// still in the cache instead of a whole converted picture from memory.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace mavro {

class NearestEnlarger {
public:
    // Rows of the source converted at a time: a 640-pixel strip fits the
    // first-level cache. Even, for the chroma rows of 4:2:0 pictures.
    static constexpr int kStripRows = 16;
    // Writes `rows` source rows from firstRow on as 32-bit pixels into bits;
    // false when the conversion fails.
    using ConvertRows = std::function<bool(int firstRow, int rows, uchar *bits, int stride)>;

    // Whether enlarging here pays off for a picture of size `from` in a window of size `to`.
    static bool Worthwhile(const QSize &from, const QSize &to);
    // dst must be 32-bit, of the target size, written through dstBits.
    void Enlarge(const QImage &src, uchar *dstBits, int dstStride, const QSize &dstSize);
    // The same for a picture of size `from` that convert makes strip by
    // strip (strips no target row samples are not converted).
    bool Resample(const QSize &from, const ConvertRows &convert, uchar *dstBits, int dstStride, const QSize &dstSize);

private:
    void PrepareColumns(int sourceWidth, int targetWidth);
    // Writes the target rows from *y on whose source rows lie in the strip
    // [first, first + count), advancing *y past them.
    void TakeRows(const uchar *strip, int stride, int first, int count, int sourceHeight, uchar *dstBits, int dstStride,
                  const QSize &dstSize, int *y);

    std::vector<int> m_columns; // source column of each target column
    int m_sourceWidth = 0;
    std::vector<uint32_t> m_strip;
    std::vector<uint32_t> m_row; // the target row last gathered
};

} // namespace mavro
