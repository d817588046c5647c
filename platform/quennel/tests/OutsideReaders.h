// Test helper: what programs outside the project make of an MP4 file:
// FFmpeg's ffprobe and a GStreamer pipeline (qtdemux, then avdec_h264 and
// avdec_aac), each decoding every frame; and the file's top-level boxes.
#pragma once

#include <string>
#include <vector>

namespace quennel_test {

// Empty when both readers are installed; else what is missing.
std::string MissingReaders();

struct ProbeResult {
    bool ran = false;
    std::string videoTag, audioTag; // sample entries, e.g. "avc1", "mp4a"
    int videoFrames = -1, audioFrames = -1;
    double duration = -1;
    std::string errors; // what ffprobe reported while decoding
};
ProbeResult FfProbe(const std::string &path);

struct GstResult {
    bool ran = false;
    int exitCode = -1;
    int pictures = 0;           // decoded
    long long soundSamples = 0; // decoded
    std::string problems;       // warning and error lines
};
// sound: the file has a sound track, decoded too. width x height: the
// pictures' size, which counts them.
GstResult GstDecode(const std::string &path, bool sound, int width, int height);

// Types of the boxes at the top level, in file order.
std::vector<std::string> TopLevelBoxes(const std::string &path);

} // namespace quennel_test
