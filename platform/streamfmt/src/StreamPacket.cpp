/*
 * Writes and reads the 24-byte packet header. Its fields are little-endian, and a 32-bit check
 * over the first 20 bytes guards the header, not the payload.
 */
#include "streamfmt/StreamPacket.h"

#include <cstring>

namespace streamfmt {
namespace {

uint32_t Check(const uint8_t *p)
{
    // Each byte is XORed in and the result multiplied by the prime; every step can be undone, so a
    // single changed header byte always changes the check.
    uint32_t h = 2166136261u;
    for (int i = 0; i < 20; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

} // namespace

void StreamPacket::SerializeHeader(uint8_t *out) const
{
    std::memcpy(out, "QPK1", 4);
    // The size field counts the payload only, not the 24 header bytes.
    const uint32_t size = uint32_t(payload.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(size >> (8 * i));
    const uint64_t ts = uint64_t(timestampMs);
    for (int i = 0; i < 8; ++i)
        out[8 + i] = uint8_t(ts >> (8 * i));
    out[16] = frameType;
    out[17] = flags;
    out[18] = uint8_t(sequence);
    out[19] = uint8_t(sequence >> 8);
    // The check covers bytes 0 to 19, so it must be computed after every other field is written.
    const uint32_t c = Check(out);
    for (int i = 0; i < 4; ++i)
        out[20 + i] = uint8_t(c >> (8 * i));
}

std::string StreamPacket::Serialize() const
{
    std::string out(kPacketHeaderSize + payload.size(), '\0');
    SerializeHeader(reinterpret_cast<uint8_t *>(&out[0]));
    if (!payload.empty())
        std::memcpy(&out[kPacketHeaderSize], payload.data(), payload.size());
    return out;
}

bool StreamPacket::ParseHeader(const uint8_t *p, size_t length, StreamPacket *out, uint32_t *payloadSize)
{
    if (!p || length < kPacketHeaderSize || std::memcmp(p, "QPK1", 4) != 0)
        return false;
    uint32_t c = 0;
    for (int i = 0; i < 4; ++i)
        c |= uint32_t(p[20 + i]) << (8 * i);
    // The check is tested before the size, so random bytes after a stray magic are rejected
    // without their size being read.
    if (c != Check(p))
        return false;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(p[4 + i]) << (8 * i);
    if (size > kMaxPayload)
        return false;
    // Unknown frame types fail too, while flags are copied without any check.
    if (p[16] != kFrameKey && p[16] != kFrameInter && p[16] != kFrameAudio)
        return false;
    uint64_t ts = 0;
    for (int i = 0; i < 8; ++i)
        ts |= uint64_t(p[8 + i]) << (8 * i);
    if (out) {
        out->timestampMs = int64_t(ts);
        out->frameType = p[16];
        out->flags = p[17];
        out->sequence = uint16_t(p[18] | (p[19] << 8));
    }
    if (payloadSize)
        *payloadSize = size;
    return true;
}

} // namespace streamfmt
