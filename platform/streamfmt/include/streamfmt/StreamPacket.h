// One packet of our container: a fixed 24-byte header followed by the payload
// (an Annex-B H.264 access unit, or one ADTS AAC frame for the audio type,
// AES-CTR encrypted when the flag says so).
//
//   0  magic "QPK1"      16  u8 frame type (1 key frame, 2 other, 3 audio)
//   4  u32 payload size  17  u8 flags (bit 0: payload encrypted)
//   8  i64 timestamp ms  18  u16 sequence number
//                        20  u32 check over bytes 0-19
// The check lets a reader tell a real packet start from the magic bytes
// appearing by chance inside a payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace streamfmt {

constexpr size_t kPacketHeaderSize = 24;
constexpr uint32_t kMaxPayload = 8u * 1024u * 1024u;
constexpr uint8_t kFrameKey = 1;
constexpr uint8_t kFrameInter = 2;
constexpr uint8_t kFrameAudio = 3;
constexpr uint8_t kFlagEncrypted = 1;

struct StreamPacket {
    int64_t timestampMs = 0; // milliseconds since 1970 (UTC)
    uint8_t frameType = kFrameInter;
    uint8_t flags = 0;
    uint16_t sequence = 0;
    std::string payload;

    bool IsKey() const { return frameType == kFrameKey; }
    // Readers that only show pictures skip audio packets.
    bool IsAudio() const { return frameType == kFrameAudio; }
    bool IsVideo() const { return frameType == kFrameKey || frameType == kFrameInter; }
    bool IsEncrypted() const { return (flags & kFlagEncrypted) != 0; }

    // Header and payload as one block.
    std::string Serialize() const;
    void SerializeHeader(uint8_t *out) const;

    // Reads a packet header; false when the bytes are not one.
    static bool ParseHeader(const uint8_t *data, size_t length, StreamPacket *out, uint32_t *payloadSize);
};

} // namespace streamfmt
