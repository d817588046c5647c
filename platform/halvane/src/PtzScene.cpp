/*
 * Simulates the pan, tilt and zoom position of each camera channel, keyed by "serial/channel" in
 * one global map guarded by one mutex. No timer moves a camera. Instead, Advance brings the
 * position up to date lazily from the time elapsed since the last update, each time the position
 * is read or changed. Command starts or stops a continuous movement, and presets store rounded
 * views per camera. ClipSuffix and FromClipLabel write a view into a clip label's text and read it
 * back. SetClockForTest can replace the steady clock.
 */
#include "halvane/PtzScene.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace halvane {
namespace ptz {
namespace {

// Position in (fractional) steps, and the movement under way.
struct Camera {
    // Held as doubles so that slow movement builds up between reads. Callers only ever see values
    // rounded by Rounded.
    double pan = 0, tilt = 0, zoom = 0;
    // Direction of the movement under way, each -1, 0 or +1.
    int dpan = 0, dtilt = 0, dzoom = 0;
    double rate = 0; // steps a second
    // Time in ms of the last Advance. The elapsed time is counted from here.
    int64_t since = 0;
    std::map<int, View> presets;
};

std::mutex g_mutex;
std::map<std::string, Camera> g_cameras;
// When set, replaces the steady clock for every position update; left empty, steady_clock is used.
std::function<int64_t()> g_clock;

int64_t NowMs()
{
    if (g_clock)
        return g_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// For example, serial "ABC" with channel 3 gives "ABC/3".
std::string Key(const std::string &serial, int channelNo)
{
    return serial + "/" + std::to_string(channelNo);
}

// Brings the position up to now and clamps it to the camera's range.
void Advance(Camera &c, int64_t now)
{
    // since is updated even when nothing moves, so a movement started later counts only from its
    // start.
    const double seconds = double(now - c.since) / 1000.0;
    c.since = now;
    // A rate of 0 means no movement. A clock that did not advance, or went back, changes nothing.
    if (c.rate <= 0 || seconds <= 0)
        return;
    // For example, dpan 1 at rate 4 for 2.5 s adds 10 steps, held within ±kPanSteps. Zoom moves at
    // half the rate and stays between 0 and kZoomSteps.
    c.pan = std::clamp(c.pan + c.dpan * c.rate * seconds, double(-kPanSteps), double(kPanSteps));
    c.tilt = std::clamp(c.tilt + c.dtilt * c.rate * seconds, double(-kTiltSteps), double(kTiltSteps));
    c.zoom = std::clamp(c.zoom + c.dzoom * c.rate / 2.0 * seconds, 0.0, double(kZoomSteps));
}

View Rounded(const Camera &c)
{
    return View{int(std::lround(c.pan)), int(std::lround(c.tilt)), int(std::lround(c.zoom))};
}

} // namespace

// Action 0 starts the command's movement and any other action stops it. Either way, the position
// is first settled under the old movement and that movement is cleared, so a new command replaces
// the old one instead of adding to it.
void Command(const std::string &serial, int channelNo, int command, int action, int speed)
{
    // Pan and tilt of each direction command: up, down, left, right, then the diagonals.
    static const int kPan[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    // A negative tilt is up. Index 4 is up-left, 5 down-left, 6 up-right and 7 down-right.
    static const int kTilt[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
    std::lock_guard<std::mutex> lock(g_mutex);
    Camera &c = g_cameras[Key(serial, channelNo)];
    Advance(c, NowMs());
    c.dpan = c.dtilt = c.dzoom = 0;
    c.rate = 0;
    if (action != 0)
        return;
    if (command >= 0 && command < 8) {
        c.dpan = kPan[command];
        c.dtilt = kTilt[command];
    } else if (command == 8 || command == 9) {
        // Command 8 zooms in and command 9 zooms out.
        c.dzoom = command == 8 ? 1 : -1;
    } else {
        return; // focus: nothing to see
    }
    // Speed becomes steps a second, held to 1..7. Speed 0 gives 1 and speed 12 gives 7.
    c.rate = std::clamp(speed, 1, 7);
}

// An unknown camera answers the default View without getting an entry. A known camera is brought
// up to now first.
View CurrentView(const std::string &serial, int channelNo)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_cameras.find(Key(serial, channelNo));
    if (it == g_cameras.end())
        return View();
    Advance(it->second, NowMs());
    return Rounded(it->second);
}

void SetPreset(const std::string &serial, int channelNo, int index)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Camera &c = g_cameras[Key(serial, channelNo)];
    Advance(c, NowMs());
    // Stores the rounded position, so recalling the preset lands on whole steps. Setting the same
    // index again overwrites it.
    c.presets[index] = Rounded(c);
}

// Jumps at once to the stored view, stops any movement and restarts the time base, so the next
// Advance counts from now. Answers false for an index never set.
bool CallPreset(const std::string &serial, int channelNo, int index)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Camera &c = g_cameras[Key(serial, channelNo)];
    const auto it = c.presets.find(index);
    if (it == c.presets.end())
        return false;
    c.pan = it->second.pan;
    c.tilt = it->second.tilt;
    c.zoom = it->second.zoom;
    c.dpan = c.dtilt = c.dzoom = 0;
    c.rate = 0;
    c.since = NowMs();
    return true;
}

std::string ClipSuffix(const View &view)
{
    char buf[48];
    // For example, pan 3, tilt -2 and zoom 5 give " PTZ P3 T-2 Z5".
    std::snprintf(buf, sizeof buf, " PTZ P%d T%d Z%d", view.pan, view.tilt, view.zoom);
    return buf;
}

bool FromClipLabel(const std::string &label, View *view)
{
    // Only the first " PTZ P" in the label is parsed. All three numbers must be read, and the view
    // is left untouched on failure.
    const size_t at = label.find(" PTZ P");
    if (at == std::string::npos)
        return false;
    View parsed;
    if (std::sscanf(label.c_str() + at, " PTZ P%d T%d Z%d", &parsed.pan, &parsed.tilt, &parsed.zoom) != 3)
        return false;
    *view = parsed;
    return true;
}

void SetClockForTest(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_clock = std::move(clock);
}

// Clears the position, movement and presets of every camera. A test clock stays set.
void ResetViews()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cameras.clear();
}

} // namespace ptz
} // namespace halvane
