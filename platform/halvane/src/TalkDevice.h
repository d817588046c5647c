// The simulated devices' side of a talk: each channel decodes the sound a
// session sends it and keeps what it heard, for the test-only query.
#pragma once

#include "halvane/ChannelTone.h"

#include <string>

namespace halvane {

class TalkDevice {
public:
    // A talk to the channel began in this talk mode (the session's key 10).
    static void Begin(const std::string &serial, int channelNo, int talkMode);
    // One ADTS AAC frame of talk sound arrived.
    static void Receive(const std::string &serial, int channelNo, const std::string &frame);
    static TalkReceived Query(const std::string &serial, int channelNo);
    static void Reset();
};

} // namespace halvane
