// The synthetic scene a fisheye channel of the simulated cloud looks at, and
// the lens that images it, so that tests can compute what a dewarped view
// must show.
//
// The camera looks along +z at a plane at z = 1 carrying white grid lines at
// every multiple of kGridStep in x and y on a grey ground. The lens is
// equidistant (r = f * theta) with a 180 degree field, its image circle
// centred in the picture with radius kCircleFill * min(width, height) / 2.
#pragma once

#include <cmath>
#include <cstdint>

namespace halvane {
namespace fisheye {

constexpr double kGridStep = 0.5;
constexpr double kLineHalfWidth = 0.03;
constexpr double kCircleFill = 0.98;
constexpr uint8_t kLineLuma = 235;
constexpr uint8_t kGroundLuma = 100;
constexpr uint8_t kOutsideLuma = 16;

// Luma of the scene seen along the unit ray (x, y, z).
inline uint8_t SceneLuma(double x, double y, double z)
{
    if (z <= 1e-6)
        return kGroundLuma; // the plane is not in that direction
    const double px = x / z, py = y / z;
    auto nearLine = [](double v) {
        const double m = std::fabs(v / kGridStep - std::round(v / kGridStep)) * kGridStep;
        return m < kLineHalfWidth;
    };
    return nearLine(px) || nearLine(py) ? kLineLuma : kGroundLuma;
}

// Luma of fisheye picture pixel (u, v) of a width x height picture.
inline uint8_t FisheyeLuma(double u, double v, int width, int height)
{
    const double radius = kCircleFill * std::min(width, height) / 2.0;
    const double focal = radius / (M_PI / 2.0);
    const double du = u - width / 2.0, dv = v - height / 2.0;
    const double r = std::sqrt(du * du + dv * dv);
    if (r > radius)
        return kOutsideLuma;
    const double theta = r / focal;
    const double phi = std::atan2(dv, du);
    return SceneLuma(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
}

} // namespace fisheye
} // namespace halvane
