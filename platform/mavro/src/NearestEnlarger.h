// Resamples a 32-bit picture to a window's size, nearest pixel, for a
// plain copy on paint, on the port's thread. Rows that repeat a source row
// are copied whole, which makes enlarging by two or more much cheaper than
// the painter's per-pixel scaled draw.
#pragma once

#include <QImage>

#include <vector>

namespace mavro {

class NearestEnlarger {
public:
    // Whether enlarging here pays off for a picture of size `from` in a window of size `to`.
    static bool Worthwhile(const QSize &from, const QSize &to);
    // dst must be 32-bit, of the target size, written through dstBits.
    void Enlarge(const QImage &src, uchar *dstBits, int dstStride, const QSize &dstSize);

private:
    std::vector<int> m_columns; // source column of each target column
    int m_sourceWidth = 0;
};

} // namespace mavro
