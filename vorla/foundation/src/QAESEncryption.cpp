/*
 * Implements the AES block cipher over QByteArray in ECB, CBC, CFB and OFB modes, with zero, PKCS7
 * or ISO padding. The key size chosen at construction sets the key length and round count. Each
 * encrypt or decrypt call builds the full key schedule from the key and then runs cipher or
 * invCipher on 16-byte blocks in place. Encryption appends padding, but decryption leaves it in
 * place for StripPadding to remove. The static *Once helpers build a throwaway object for a single
 * call.
 */
#include "QAESEncryption.h"

#include <cstring>

namespace {

const unsigned char kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76, 0xca, 0x82, 0xc9,
    0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0, 0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f,
    0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15, 0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07,
    0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75, 0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3,
    0x29, 0xe3, 0x2f, 0x84, 0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58,
    0xcf, 0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8, 0x51, 0xa3,
    0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, 0xcd, 0x0c, 0x13, 0xec, 0x5f,
    0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, 0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88,
    0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, 0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac,
    0x62, 0x91, 0x95, 0xe4, 0x79, 0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a,
    0xae, 0x08, 0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, 0x70,
    0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e, 0xe1, 0xf8, 0x98, 0x11,
    0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, 0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42,
    0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// Filled once during static initialization by inverting kSbox. g_invReady exists only to run that
// loop.
unsigned char g_invSbox[256];
const bool g_invReady = [] {
    for (int i = 0; i < 256; ++i)
        g_invSbox[kSbox[i]] = static_cast<unsigned char>(i);
    return true;
}();

// BuildKeySchedule indexes this by i / m_nk with i >= m_nk, so entry 0 is never read.
const unsigned char kRcon[11] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

inline unsigned char Xtime(unsigned char x)
{
    // Doubles x in the byte field: a shift left, then XOR with 0x1b when the top bit was set. For
    // example 0x80 gives 0x1b and 0x57 gives 0xae.
    return static_cast<unsigned char>((x << 1) ^ ((x >> 7) * 0x1b));
}

inline unsigned char Mul(unsigned char x, unsigned char y)
{
    // Shift-and-add multiplication: for each set bit k of y, x doubled k times is XORed in. For
    // example y = 9 gives x·8 ^ x.
    unsigned char r = 0;
    while (y) {
        if (y & 1)
            r ^= x;
        x = Xtime(x);
        y >>= 1;
    }
    return r;
}

void AddRoundKey(unsigned char *s, const unsigned char *rk)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= rk[i];
}

void ShiftRows(unsigned char *s)
{
    unsigned char t[16];
    // The state is column-major, with byte (row r, column c) at s[c*4+r]. Row r moves left by r,
    // so in row 1 the new column 0 takes the old column 1.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[c * 4 + r] = s[((c + r) % 4) * 4 + r];
    std::memcpy(s, t, 16);
}

void InvShiftRows(unsigned char *s)
{
    unsigned char t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[((c + r) % 4) * 4 + r] = s[c * 4 + r];
    std::memcpy(s, t, 16);
}

void MixColumns(unsigned char *s)
{
    for (int c = 0; c < 4; ++c) {
        unsigned char *col = s + c * 4;
        unsigned char a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // Each column is multiplied by rows of 2, 3, 1, 1: Xtime(a) is 2·a and Xtime(a)^a is 3·a.
        col[0] = static_cast<unsigned char>(Xtime(a0) ^ (Xtime(a1) ^ a1) ^ a2 ^ a3);
        col[1] = static_cast<unsigned char>(a0 ^ Xtime(a1) ^ (Xtime(a2) ^ a2) ^ a3);
        col[2] = static_cast<unsigned char>(a0 ^ a1 ^ Xtime(a2) ^ (Xtime(a3) ^ a3));
        col[3] = static_cast<unsigned char>((Xtime(a0) ^ a0) ^ a1 ^ a2 ^ Xtime(a3));
    }
}

void InvMixColumns(unsigned char *s)
{
    for (int c = 0; c < 4; ++c) {
        unsigned char *col = s + c * 4;
        unsigned char a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // The inverse coefficients 14, 11, 13 and 9 are not simple doublings, so the general Mul
        // is used.
        col[0] = Mul(a0, 14) ^ Mul(a1, 11) ^ Mul(a2, 13) ^ Mul(a3, 9);
        col[1] = Mul(a0, 9) ^ Mul(a1, 14) ^ Mul(a2, 11) ^ Mul(a3, 13);
        col[2] = Mul(a0, 13) ^ Mul(a1, 9) ^ Mul(a2, 14) ^ Mul(a3, 11);
        col[3] = Mul(a0, 11) ^ Mul(a1, 13) ^ Mul(a2, 9) ^ Mul(a3, 14);
    }
}

void XorBlock(unsigned char *dst, const unsigned char *src)
{
    for (int i = 0; i < 16; ++i)
        dst[i] ^= src[i];
}

} // namespace

QAESEncryption::QAESEncryption(Aes level, Mode mode, Padding padding) : m_mode(mode), m_padding(padding)
{
    switch (level) {
    case AES_192:
        m_nk = 6, m_keyLen = 24, m_nr = 12;
        break;
    case AES_256:
        m_nk = 8, m_keyLen = 32, m_nr = 14;
        break;
    default:
        // Any level other than AES_192 or AES_256 falls back to a 16-byte key and 10 rounds.
        m_nk = 4, m_keyLen = 16, m_nr = 10;
        break;
    }
}

QByteArray QAESEncryption::BuildKeySchedule(const QByteArray &key) const
{
    if (key.size() != m_keyLen)
        return {};
    // For a 16-byte key: 4·11 = 44 words of 4 bytes, 176 bytes in all. Words 0..3 are the key
    // itself.
    const int words = 4 * (m_nr + 1);
    QByteArray w(words * 4, '\0');
    auto *p = reinterpret_cast<unsigned char *>(w.data());
    std::memcpy(p, key.constData(), static_cast<size_t>(m_keyLen));
    for (int i = m_nk; i < words; ++i) {
        unsigned char t[4];
        std::memcpy(t, p + (i - 1) * 4, 4);
        // Every m_nk-th word is rotated one byte, substituted and XORed with the round constant.
        // With a 32-byte key (m_nk 8), word i%8 == 4 is also substituted, without rotation.
        if (i % m_nk == 0) {
            unsigned char first = t[0];
            t[0] = static_cast<unsigned char>(kSbox[t[1]] ^ kRcon[i / m_nk]);
            t[1] = kSbox[t[2]];
            t[2] = kSbox[t[3]];
            t[3] = kSbox[first];
        } else if (m_nk > 6 && i % m_nk == 4) {
            for (auto &b : t)
                b = kSbox[b];
        }
        for (int k = 0; k < 4; ++k)
            p[i * 4 + k] = p[(i - m_nk) * 4 + k] ^ t[k];
    }
    return w;
}

void QAESEncryption::cipher(const QByteArray &schedule, unsigned char *s) const
{
    const auto *rk = reinterpret_cast<const unsigned char *>(schedule.constData());
    AddRoundKey(s, rk);
    // m_nr - 1 full rounds, then a last round without MixColumns. Round keys lie 16 bytes apart in
    // the schedule.
    for (int round = 1; round < m_nr; ++round) {
        for (int i = 0; i < 16; ++i)
            s[i] = kSbox[s[i]];
        ShiftRows(s);
        MixColumns(s);
        AddRoundKey(s, rk + round * 16);
    }
    for (int i = 0; i < 16; ++i)
        s[i] = kSbox[s[i]];
    ShiftRows(s);
    AddRoundKey(s, rk + m_nr * 16);
}

void QAESEncryption::invCipher(const QByteArray &schedule, unsigned char *s) const
{
    const auto *rk = reinterpret_cast<const unsigned char *>(schedule.constData());
    // Applies the round keys from last to first. The round key is added before InvMixColumns,
    // matching the forward order undone step by step.
    AddRoundKey(s, rk + m_nr * 16);
    for (int round = m_nr - 1; round > 0; --round) {
        InvShiftRows(s);
        for (int i = 0; i < 16; ++i)
            s[i] = g_invSbox[s[i]];
        AddRoundKey(s, rk + round * 16);
        InvMixColumns(s);
    }
    InvShiftRows(s);
    for (int i = 0; i < 16; ++i)
        s[i] = g_invSbox[s[i]];
    AddRoundKey(s, rk);
}

QByteArray QAESEncryption::padding(int length) const
{
    // r is the count of bytes up to the next multiple of 16. For a length of 20, r = 12: ZERO
    // gives 12 zeros, PKCS7 gives 12 bytes of 0x0c, and ISO gives 0x80 and 11 zeros. At an exact
    // multiple, ZERO and ISO add nothing, while PKCS7 adds a full block of sixteen 16s.
    int r = (kBlock - length % kBlock) % kBlock;
    switch (m_padding) {
    case ZERO:
        return QByteArray(r, '\0');
    case PKCS7: {
        int n = r == 0 ? kBlock : r;
        return QByteArray(n, static_cast<char>(n));
    }
    case ISO:
        if (r == 0)
            return {};
        return QByteArray(1, static_cast<char>(0x80)) + QByteArray(r - 1, '\0');
    }
    return {};
}

QByteArray QAESEncryption::EncryptData(const QByteArray &text, const QByteArray &key, const QByteArray &iv)
{
    // Every mode except ECB needs a 16-byte IV. A failed check, a bad mode or a wrong key length
    // all return an empty array.
    if (m_mode != ECB && iv.size() != kBlock)
        return {};
    if (m_mode < ECB || m_mode > OFB)
        return {};
    QByteArray schedule = BuildKeySchedule(key);
    if (schedule.isEmpty())
        return {};
    QByteArray data = text + padding(text.size());
    auto *d = reinterpret_cast<unsigned char *>(data.data());
    const int n = data.size();
    unsigned char prev[16];
    if (m_mode != ECB)
        std::memcpy(prev, iv.constData(), 16);
    // OFB encrypts prev repeatedly to form a key stream and XORs the data with it. The last short
    // block uses only the bytes it has, and the same code both encrypts and decrypts.
    if (m_mode == OFB) {
        for (int off = 0; off < n; off += kBlock) {
            cipher(schedule, prev);
            for (int i = 0; i < kBlock && off + i < n; ++i)
                d[off + i] ^= prev[i];
        }
        return data;
    }
    // Only whole blocks are processed. Every padding leaves the data a multiple of 16, so the
    // whole text is covered.
    for (int off = 0; off + kBlock <= n; off += kBlock) {
        unsigned char *b = d + off;
        if (m_mode == ECB) {
            cipher(schedule, b);
        } else if (m_mode == CBC) {
            XorBlock(b, prev);
            cipher(schedule, b);
            std::memcpy(prev, b, 16);
        } else { // CFB
            // CFB encrypts the previous cipher block, XORs it into the data, and chains on the
            // resulting cipher block.
            cipher(schedule, prev);
            XorBlock(b, prev);
            std::memcpy(prev, b, 16);
        }
    }
    return data;
}

QByteArray QAESEncryption::DecryptData(const QByteArray &cipherText, const QByteArray &key, const QByteArray &iv)
{
    if (m_mode != ECB && iv.size() != kBlock)
        return {};
    if (m_mode < ECB || m_mode > OFB)
        return {};
    QByteArray schedule = BuildKeySchedule(key);
    if (schedule.isEmpty())
        return {};
    QByteArray data = cipherText;
    // The block modes refuse any length that is not a multiple of 16, but OFB takes any length.
    if ((m_mode == ECB || m_mode == CBC || m_mode == CFB) && data.size() % kBlock != 0)
        return {};
    auto *d = reinterpret_cast<unsigned char *>(data.data());
    const int n = data.size();
    unsigned char prev[16];
    if (m_mode != ECB)
        std::memcpy(prev, iv.constData(), 16);
    if (m_mode == OFB) {
        for (int off = 0; off < n; off += kBlock) {
            cipher(schedule, prev);
            for (int i = 0; i < kBlock && off + i < n; ++i)
                d[off + i] ^= prev[i];
        }
        return data;
    }
    for (int off = 0; off < n; off += kBlock) {
        unsigned char *b = d + off;
        unsigned char saved[16];
        // The cipher block is saved before it is overwritten, because CBC and CFB chain on the
        // cipher text and not on the plain result.
        std::memcpy(saved, b, 16);
        if (m_mode == ECB) {
            invCipher(schedule, b);
        } else if (m_mode == CBC) {
            invCipher(schedule, b);
            XorBlock(b, prev);
            std::memcpy(prev, saved, 16);
        } else { // CFB
            // CFB decryption also uses the forward cipher, since it only regenerates the same
            // key-stream block.
            cipher(schedule, prev);
            XorBlock(b, prev);
            std::memcpy(prev, saved, 16);
        }
    }
    return data;
}

QByteArray QAESEncryption::StripPadding(const QByteArray &text) const
{
    return StripPaddingOnce(text, m_padding);
}

QByteArray QAESEncryption::StripPaddingOnce(const QByteArray &text, Padding padding)
{
    // ZERO removes every trailing zero byte, including any that ended the plain text. PKCS7 reads
    // the last byte as a count and removes that many bytes, never more than the whole array,
    // without checking the others. ISO skips trailing zeros and cuts at a 0x80; with no 0x80 the
    // text is returned unchanged.
    QByteArray out = text;
    switch (padding) {
    case ZERO:
        while (!out.isEmpty() && out.back() == '\0')
            out.chop(1);
        break;
    case PKCS7:
        if (!out.isEmpty()) {
            int n = static_cast<unsigned char>(out.back());
            out.chop(qMin(n, out.size()));
        }
        break;
    case ISO: {
        int i = out.size() - 1;
        while (i >= 0 && out.at(i) == '\0')
            --i;
        if (i >= 0 && static_cast<unsigned char>(out.at(i)) == 0x80)
            out.truncate(i);
        break;
    }
    }
    return out;
}

QByteArray QAESEncryption::EncryptOnce(Aes level, Mode mode, const QByteArray &text, const QByteArray &key,
                                       const QByteArray &iv, Padding padding)
{
    return QAESEncryption(level, mode, padding).EncryptData(text, key, iv);
}

QByteArray QAESEncryption::DecryptOnce(Aes level, Mode mode, const QByteArray &text, const QByteArray &key,
                                       const QByteArray &iv, Padding padding)
{
    return QAESEncryption(level, mode, padding).DecryptData(text, key, iv);
}

QByteArray QAESEncryption::KeyScheduleOnce(Aes level, Mode mode, const QByteArray &key)
{
    // The schedule depends only on the level and the key, so the mode and the ISO padding have no
    // effect here.
    return QAESEncryption(level, mode, ISO).BuildKeySchedule(key);
}
