// How readable a widget's text is, read from its picture as the user sees
// it: the contrast ratio (1 to 21, as the web's accessibility guidelines
// count it) between the picture's ground, its most frequent colour, and the
// pixel that stands out most from it, the core of the text's strokes.
// Readable text has 4.5 or more.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRgb>

#include <algorithm>
#include <cmath>

namespace Brantel {
namespace testing {

inline double RelativeLuminance(QRgb rgb)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

inline double ContrastRatio(QRgb a, QRgb b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ground of a picture: its most frequent colour.
inline QRgb GroundColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb ground = 0xff000000u;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    return ground;
}

// 1 for a picture of one colour (no text at all).
inline double TextContrast(const QImage &image)
{
    const QRgb ground = GroundColour(image);
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, ContrastRatio(ground, image.pixel(x, y) | 0xff000000u));
    return best;
}

} // namespace testing
} // namespace Brantel
