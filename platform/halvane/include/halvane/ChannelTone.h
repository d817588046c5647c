// The sound of the simulated channels that have some: a steady sine tone per
// channel, so that a test can tell which channel it hears and how loud.
#pragma once

#include <string>

namespace halvane {

// Peak of the tone in 16-bit samples (half of full scale).
constexpr int kTonePeak = 16384;
// The tone's frequency in Hz: a whole number of periods fits one 1024-sample
// audio frame, so every frame sounds the same and the track loops cleanly.
double ChannelToneHz(int channelNo);
// The device's voice: during a talk in mode 1 (the device answers) the
// stream of the talking channel carries this tone instead of its own.
constexpr double kTalkAnswerHz = 1500.0;

// What the simulated device heard of a talk to one channel.
struct TalkReceived {
    int packets = 0;   // audio packets received since the last reset
    double rms = 0;    // signal level of the last packet (16-bit sample RMS)
    int talkMode = -1; // the session's talk mode when the talk started
};

} // namespace halvane
