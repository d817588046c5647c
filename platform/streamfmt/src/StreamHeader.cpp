/*
 * Writes and reads the 40-byte container header with little-endian helpers. Serialize always
 * writes the IMK4 magic, while Parse accepts any of four magics and checks the version and the
 * marker byte.
 */
#include "streamfmt/StreamHeader.h"

#include <cstring>

namespace streamfmt {
namespace {

void Put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void StreamHeader::Serialize(uint8_t *out) const
{
    // Zeroing first leaves the reserved fields and the unused flag bits at 0.
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, "IMK4", 4);
    Put16(out + 4, kHeaderVersion);
    Put16(out + 6, codec);
    Put16(out + 8, 1);
    Put16(out + 10, 1);
    Put16(out + 12, kAudioCode);
    Put16(out + 14, width);
    Put16(out + 16, height);
    Put16(out + 18, audio ? 1 : 0);
    out[24] = 0x81;
    out[25] = encrypted ? 1 : 0;
    Put16(out + 26, frameRate);
    // The key check is written only for encrypted streams, so a plain header always carries 0
    // there.
    Put32(out + 28, encrypted ? keyCheck : 0);
    Put16(out + 32, gop);
}

std::string StreamHeader::ToBytes() const
{
    uint8_t buf[kHeaderSize];
    Serialize(buf);
    return std::string(reinterpret_cast<const char *>(buf), kHeaderSize);
}

bool StreamHeader::HasMagic(const uint8_t *data, size_t length)
{
    if (!data || length < 4)
        return false;
    static const char *const kMagics[] = {"IMK4", "IMI4", "WZQO", "OQZW"};
    for (const char *m : kMagics)
        if (std::memcmp(data, m, 4) == 0)
            return true;
    return false;
}

bool StreamHeader::Parse(const uint8_t *data, size_t length, StreamHeader *out)
{
    if (!data || length < kHeaderSize || !HasMagic(data, length))
        return false;
    // Any version of 0x0102 or above passes, and is read with the same field offsets.
    if (Get16(data + 4) < kHeaderVersion || data[24] != 0x81)
        return false;
    StreamHeader h;
    h.codec = Get16(data + 6);
    h.width = Get16(data + 14);
    h.height = Get16(data + 16);
    h.audio = (Get16(data + 18) & 1) != 0;
    h.encrypted = data[25] != 0;
    h.frameRate = Get16(data + 26);
    h.keyCheck = Get32(data + 28);
    h.gop = Get16(data + 32);
    // A frame rate of 0 or above 240 is replaced by the default of 25.
    if (h.frameRate == 0 || h.frameRate > 240)
        h.frameRate = 25;
    if (out)
        *out = h;
    return true;
}

} // namespace streamfmt
