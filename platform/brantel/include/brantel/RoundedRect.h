// A window mask with rounded corners: the pixels of `rect` inside a quarter
// circle of `radius` at each corner. The radius is clamped to half the
// shorter side; 0 or less gives the plain rectangle.
#pragma once

#include <QRect>
#include <QRegion>

namespace Brantel {

QRegion RoundedRect(const QRect &rect, int radius);

} // namespace Brantel
