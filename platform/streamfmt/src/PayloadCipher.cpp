/*
 * Turns a key text into an AES-128 key and a 32-bit check value, both taken from SHA-256 of the
 * text behind different fixed prefixes. Payloads are processed in CTR mode, where one call both
 * encrypts and decrypts.
 */
#include "streamfmt/PayloadCipher.h"

#include <openssl/evp.h>

#include <cstring>

namespace streamfmt {

std::string PayloadCipher::KeyTextFrom(const void *key, size_t length)
{
    if (!key)
        return std::string();
    const char *p = static_cast<const char *>(key);
    size_t n = 0;
    // The key text ends at its first NUL or at length, whichever comes first.
    while (n < length && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

void PayloadCipher::SetKey(const void *key, size_t length)
{
    const std::string text = KeyTextFrom(key, length);
    m_hasKey = !text.empty();
    std::memset(m_key, 0, sizeof m_key);
    m_check = 0;
    if (!m_hasKey)
        return;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const std::string material = "stream-key:" + text;
    EVP_Digest(material.data(), material.size(), digest, &len, EVP_sha256(), nullptr);
    std::memcpy(m_key, digest, 16);
    const std::string check = "stream-check:" + text;
    EVP_Digest(check.data(), check.size(), digest, &len, EVP_sha256(), nullptr);
    m_check = uint32_t(digest[0]) | uint32_t(digest[1]) << 8 | uint32_t(digest[2]) << 16 | uint32_t(digest[3]) << 24;
    // Zero marks a header that is not encrypted, so a key whose digest starts with four zero bytes
    // uses 1 instead.
    if (m_check == 0)
        m_check = 1;
}

bool PayloadCipher::Apply(StreamPacket *packet) const
{
    // A null packet fails, while an empty payload returns true even without a key.
    if (!packet || packet->payload.empty())
        return packet != nullptr;
    return Apply(packet->timestampMs, packet->sequence, reinterpret_cast<uint8_t *>(&packet->payload[0]),
                 packet->payload.size());
}

bool PayloadCipher::Apply(int64_t timestampMs, uint16_t sequence, uint8_t *data, size_t length) const
{
    if (!m_hasKey)
        return false;
    if (length == 0)
        return true;
    uint8_t iv[16] = {};
    const uint64_t ts = uint64_t(timestampMs);
    for (int i = 0; i < 8; ++i)
        iv[i] = uint8_t(ts >> (8 * i));
    iv[8] = uint8_t(sequence);
    iv[9] = uint8_t(sequence >> 8);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, m_key, iv) == 1;
    int outLen = 0;
    ok = ok && EVP_EncryptUpdate(ctx, data, &outLen, data, int(length)) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

} // namespace streamfmt
