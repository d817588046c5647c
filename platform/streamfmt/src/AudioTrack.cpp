/*
 * Reads and writes the ADTS headers that frame AAC audio, and builds the two-byte
 * AudioSpecificConfig; both code the sample rate as its index in one table.
 */
#include "streamfmt/AudioTrack.h"

namespace streamfmt {
namespace {

// Order matters because a rate is written as its index here; for example, 48000 is index 3.
const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

int RateIndex(int rate)
{
    for (int i = 0; i < int(sizeof kRates / sizeof kRates[0]); ++i)
        if (kRates[i] == rate)
            return i;
    return -1;
}

} // namespace

bool ParseAdts(const void *data, size_t length, AdtsInfo *out)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    if (!p || length < 7 || p[0] != 0xFF || (p[1] & 0xF6) != 0xF0)
        return false;
    AdtsInfo info;
    // There is no CRC when the protection-absent bit is set; otherwise a 2-byte CRC follows the 7
    // bytes.
    info.headerSize = (p[1] & 1) ? 7 : 9;
    info.objectType = ((p[2] >> 6) & 3) + 1;
    const int rateIndex = (p[2] >> 2) & 0xF;
    if (rateIndex >= int(sizeof kRates / sizeof kRates[0]))
        return false;
    info.sampleRate = kRates[rateIndex];
    info.channels = ((p[2] & 1) << 2) | (p[3] >> 6);
    // The 13-bit length counts the header too, so a frame cut short by the buffer fails the check
    // below.
    info.frameSize = (size_t(p[3] & 3) << 11) | (size_t(p[4]) << 3) | (p[5] >> 5);
    if (info.channels == 0 || info.frameSize < info.headerSize || info.frameSize > length)
        return false;
    if (out)
        *out = info;
    return true;
}

std::string AdtsHeader(size_t rawSize, int sampleRate, int channels)
{
    const int rateIndex = RateIndex(sampleRate);
    const size_t total = rawSize + 7;
    // The length field has 13 bits, so header plus payload must stay under 8192 bytes.
    if (rateIndex < 0 || channels < 1 || channels > 7 || total >= (1u << 13))
        return std::string();
    std::string h(7, '\0');
    h[0] = char(0xFF);
    h[1] = char(0xF1);                                                // MPEG-4, layer 0, no CRC
    h[2] = char((1 << 6) | (rateIndex << 2) | ((channels >> 2) & 1)); // profile 1 = AAC-LC
    h[3] = char(((channels & 3) << 6) | int((total >> 11) & 3));
    h[4] = char((total >> 3) & 0xFF);
    h[5] = char(((total & 7) << 5) | 0x1F); // buffer fullness 0x7FF: variable rate
    h[6] = char(0xFC);
    return h;
}

std::string AudioSpecificConfig(int sampleRate, int channels)
{
    const int rateIndex = RateIndex(sampleRate);
    if (rateIndex < 0)
        return std::string();
    std::string c(2, '\0');
    // Object type 2 (AAC-LC) comes first, then the rate index split across both bytes; 48000 Hz
    // stereo gives 0x11 0x90.
    c[0] = char((2 << 3) | (rateIndex >> 1));
    c[1] = char(((rateIndex & 1) << 7) | ((channels & 0xF) << 3));
    return c;
}

} // namespace streamfmt
