// Corrected view of a circular fisheye picture for one fisheye sub port: an
// equidistant lens (r = f * theta, 180 degree field, image circle centred
// with radius 0.98 * min(width, height) / 2) reprojected to a pinhole view
// that the view parameters turn and zoom. Straight lines of the scene come
// out straight. The sample map is kept until the sizes or the view change.
#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace mavro {

class FisheyeDewarper {
public:
    // Horizontal field of the view at zoom 1 (degrees).
    static constexpr double kFullFieldDegrees = 120.0;
    static constexpr double kCircleFill = 0.98;

    // pan, tilt in -1..1 (a quarter turn each way), zoom in 0.1..1 (the share of the full field).
    QImage Render(const QImage &fisheye, float pan, float tilt, float zoom, const QSize &out);

private:
    void buildMap(const QSize &in, float pan, float tilt, float zoom, const QSize &out);

    QSize m_in, m_out;
    float m_pan = 2, m_tilt = 2, m_zoom = -1;
    std::vector<int> m_map; // source offset per output pixel, -1 = outside the circle
};

} // namespace mavro
