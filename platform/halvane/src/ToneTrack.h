// The audio track of a channel with sound: its tone (ChannelTone.h) encoded
// once with libavcodec's AAC encoder and kept in memory, looped for as long
// as the stream runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace halvane {

struct ToneTrack {
    double hz = 0;
    std::vector<std::string> frames; // ADTS frames of 128 ms each, a seamless loop
};

class ToneTracks {
public:
    // Null with a message when the encoder is missing or fails.
    static std::shared_ptr<const ToneTrack> Get(double hz, double peak, std::string *error);
    // Encodes 16-bit mono samples at 8 kHz into ADTS frames (whole frames only).
    static bool Encode(const std::vector<short> &samples, std::vector<std::string> *frames, std::string *error);
};

} // namespace halvane
