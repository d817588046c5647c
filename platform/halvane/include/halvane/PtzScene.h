// What a PTZ channel of the simulated cloud looks at, and where its camera
// points, so that tests can tell from the pictures that it moved.
//
// The scene is the channel's usual test picture (the diagonal luma ramp that
// moves with time, the moving box and the time text) drawn on a plane wider
// than one picture, with a colour gradient fixed to the plane: red chroma
// rises to the right and blue chroma downwards, kChromaPerWidth per picture
// width or height. The home view shows exactly the usual picture with that
// gradient; a pan right reddens it, a tilt down makes it bluer, and a zoom
// in spreads the ramp over more pixels. The box and the text stay on top of
// the view.
//
// The camera moves in whole steps: pan -kPanSteps..kPanSteps (one step is
// 1/8 of a picture width), tilt -kTiltSteps..kTiltSteps (1/8 of a height),
// zoom 0..kZoomSteps (magnification 1 + zoom / 2). A running command moves
// it by `speed` steps a second (zoom at half that) until its stop.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace halvane {
namespace ptz {

constexpr int kPanSteps = 8;
constexpr int kTiltSteps = 4;
constexpr int kZoomSteps = 4;
constexpr double kStepShare = 1.0 / 8.0;

struct View {
    int pan = 0;
    int tilt = 0;
    int zoom = 0;
    bool operator==(const View &o) const { return pan == o.pan && tilt == o.tilt && zoom == o.zoom; }
    bool operator!=(const View &o) const { return !(*this == o); }
};

inline double Magnification(const View &view)
{
    return 1.0 + view.zoom / 2.0;
}

// Scene point seen at picture pixel (x, y) of a width x height picture, in
// picture widths (u) and heights (v) from the centre of the home view.
inline void PixelToScene(const View &view, double x, double y, int width, int height, double *u, double *v)
{
    const double m = Magnification(view);
    *u = view.pan * kStepShare + (x / width - 0.5) / m;
    *v = view.tilt * kStepShare + (y / height - 0.5) / m;
}

// The scene pixel (in home-view pixels) that picture pixel (x, y) shows.
inline void ScenePixel(const View &view, int x, int y, int width, int height, int *sx, int *sy)
{
    double u = 0, v = 0;
    PixelToScene(view, x + 0.5, y + 0.5, width, height, &u, &v);
    *sx = int(std::floor((u + 0.5) * width));
    *sy = int(std::floor((v + 0.5) * height));
}

constexpr double kChromaPerWidth = 48.0;

// Chroma of the scene at (u, v) on a channel whose plain colour is (blue, red).
inline uint8_t SceneBlue(int blue, double v)
{
    return uint8_t(std::clamp(blue + kChromaPerWidth * v, 16.0, 240.0));
}
inline uint8_t SceneRed(int red, double u)
{
    return uint8_t(std::clamp(red + kChromaPerWidth * u, 16.0, 240.0));
}

// A PTZ command as Tesmar_PTZCtrlEx takes it (0 up, 1 down, 2 left, 3 right,
// 4-7 diagonals up-left, down-left, up-right, down-right, 8 zoom in, 9 zoom
// out, 10-11 focus; action 0 start, 1 stop).
void Command(const std::string &serial, int channelNo, int command, int action, int speed);
// Where the channel's camera points now.
View CurrentView(const std::string &serial, int channelNo);
// Presets: store the current view under an index; point the camera there
// (false when nothing is stored under it).
void SetPreset(const std::string &serial, int channelNo, int index);
bool CallPreset(const std::string &serial, int channelNo, int index);

// Label suffix of the clips of a view, and back.
std::string ClipSuffix(const View &view);
bool FromClipLabel(const std::string &label, View *view);

// For tests: the clock the movements are measured with (milliseconds;
// empty: the steady clock), and every camera back home with no presets.
void SetClockForTest(std::function<int64_t()> clock);
void ResetViews();

} // namespace ptz
} // namespace halvane
