// The audio track of our container: AAC-LC, 8 kHz mono at 16 kbit/s (the
// stream header's audio code), one ADTS frame of 1024 samples (128 ms) per
// audio packet. ADTS keeps each packet self-describing, so a reader needs no
// setup data from the stream header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace streamfmt {

constexpr int kAudioSampleRate = 8000;
constexpr int kAudioChannels = 1;
constexpr int kAudioBitRate = 16000;
constexpr int kAudioFrameSamples = 1024;
constexpr int kAudioFrameMs = kAudioFrameSamples * 1000 / kAudioSampleRate; // 128

struct AdtsInfo {
    size_t headerSize = 0; // 7, or 9 with a CRC
    size_t frameSize = 0;  // header and raw data
    int sampleRate = 0;
    int channels = 0;
    int objectType = 0; // 2 = AAC-LC
};

// False when the bytes do not start with a whole, sane ADTS frame.
bool ParseAdts(const void *data, size_t length, AdtsInfo *out);
// A 7-byte ADTS header (no CRC) for a raw AAC-LC frame of rawSize bytes;
// empty when the rate is not an AAC rate or the frame is too big.
std::string AdtsHeader(size_t rawSize, int sampleRate, int channels);
// The two-byte AAC-LC setup data (AudioSpecificConfig) that MP4 files carry.
std::string AudioSpecificConfig(int sampleRate, int channels);

} // namespace streamfmt
