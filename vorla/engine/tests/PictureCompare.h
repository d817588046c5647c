// Picture checks the engine tests share.
#pragma once

#include <QImage>

#include <algorithm>
#include <set>

// Distinct colours on a coarse grid: a decoded picture has many, an untouched
// or cleared surface one.
inline int DistinctColours(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 5; y < image.height(); y += 17)
        for (int x = 5; x < image.width(); x += 23)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Pixels (every second one both ways) that differ between two pictures.
inline int DifferentPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); y += 2)
        for (int x = 0; x < std::min(a.width(), b.width()); x += 2)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}
