// AES-128-CTR protection of packet payloads. The key text is the device's
// verification code; keys reach the layers as 128-byte buffers, of which the
// bytes up to the first zero count. All zeros means no key.
#pragma once

#include "streamfmt/StreamPacket.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace streamfmt {

class PayloadCipher {
public:
    PayloadCipher() = default;
    explicit PayloadCipher(const std::string &keyText) { SetKey(keyText.data(), keyText.size()); }

    // Takes the bytes up to the first zero (at most length).
    void SetKey(const void *key, size_t length);
    bool HasKey() const { return m_hasKey; }
    // A value derived from the key, stored in the stream header so that a
    // reader knows at once whether its key is the right one.
    uint32_t KeyCheck() const { return m_check; }

    // Encrypts or decrypts (the same operation) the payload in place; the
    // counter starts from the packet's timestamp and sequence.
    bool Apply(StreamPacket *packet) const;
    bool Apply(int64_t timestampMs, uint16_t sequence, uint8_t *data, size_t length) const;

    static std::string KeyTextFrom(const void *key, size_t length);

private:
    bool m_hasKey = false;
    uint8_t m_key[16] = {};
    uint32_t m_check = 0;
};

} // namespace streamfmt
