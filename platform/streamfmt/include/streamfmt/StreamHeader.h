// The 40-byte header that opens every stream and file of our container.
//
// Byte layout (little-endian):
//   0  magic "IMK4"            24  0x81 (system marker)
//   4  u16 version (0x0102)    25  u8 encrypted flag (1 = AES payloads)
//   6  u16 codec (1 = H.264)   26  u16 frame rate
//   8  u16 stream kind (1)     28  u32 key check (0 when not encrypted)
//  10  u16 system format (1)   32  u16 GOP length in frames
//  12  u16 audio code 0x2001   34  u16 reserved
//  14  u16 width               36  u32 reserved
//  16  u16 height
//  18  u16 flags (bit 0: packets of the audio track follow)
//  20  u32 reserved
// Readers also accept the magics "WZQO", "OQZW" and "IMI4".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace streamfmt {

constexpr size_t kHeaderSize = 40;
constexpr uint16_t kHeaderVersion = 0x0102;
constexpr uint16_t kCodecH264 = 1;
constexpr uint16_t kAudioCode = 0x2001;

struct StreamHeader {
    uint16_t codec = kCodecH264;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t frameRate = 25;
    uint16_t gop = 25;
    bool encrypted = false;
    uint32_t keyCheck = 0;
    // The stream carries audio packets (AudioTrack.h), so a writer can set
    // up a sound track before the first one arrives.
    bool audio = false;

    // Writes exactly kHeaderSize bytes.
    void Serialize(uint8_t *out) const;
    std::string ToBytes() const;
    // False when the bytes are not a header every reader accepts.
    static bool Parse(const uint8_t *data, size_t length, StreamHeader *out);
    static bool HasMagic(const uint8_t *data, size_t length);
};

} // namespace streamfmt
