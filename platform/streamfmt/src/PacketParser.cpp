/*
 * Buffers byte chunks of any size and cuts them into stream headers and packets, resynchronising
 * past bytes that start neither. Push appends, and Next returns one item at a time, or None when
 * more bytes are needed. Consumed bytes stay in the buffer until Compact drops them on a later
 * Push.
 */
#include "streamfmt/PacketParser.h"

#include <cstring>

namespace streamfmt {

void PacketParser::Push(const void *data, size_t length)
{
    if (!data || length == 0)
        return;
    Compact();
    m_buf.append(static_cast<const char *>(data), length);
}

void PacketParser::Reset()
{
    m_buf.clear();
    m_pos = 0;
}

void PacketParser::Compact()
{
    // Erases only when everything is consumed or more than 64 KiB lies behind m_pos, so small
    // reads do not shift the buffer each time.
    if (m_pos > 0 && (m_pos >= m_buf.size() || m_pos > 65536)) {
        m_buf.erase(0, m_pos);
        m_pos = 0;
    }
}

PacketParser::Item PacketParser::Next(StreamHeader *header, StreamPacket *packet)
{
    for (;;) {
        const size_t avail = m_buf.size() - m_pos;
        const uint8_t *p = reinterpret_cast<const uint8_t *>(m_buf.data()) + m_pos;
        if (avail < 4)
            return Item::None;
        if (std::memcmp(p, "QPK1", 4) == 0) {
            if (avail < kPacketHeaderSize)
                return Item::None;
            StreamPacket pk;
            uint32_t size = 0;
            // A failed check falls through to the byte search, so magic bytes inside a payload are
            // skipped rather than taken as a packet.
            if (StreamPacket::ParseHeader(p, avail, &pk, &size)) {
                if (avail < kPacketHeaderSize + size)
                    return Item::None;
                pk.payload.assign(reinterpret_cast<const char *>(p + kPacketHeaderSize), size);
                m_pos += kPacketHeaderSize + size;
                if (packet)
                    *packet = std::move(pk);
                return Item::Packet;
            }
        } else if (StreamHeader::HasMagic(p, avail)) {
            if (avail < kHeaderSize)
                return Item::None;
            StreamHeader h;
            if (StreamHeader::Parse(p, avail, &h)) {
                m_pos += kHeaderSize;
                if (header)
                    *header = h;
                return Item::Header;
            }
        }
        // Not a start here: move to the next candidate byte.
        const void *q = std::memchr(p + 1, 'Q', avail - 1);
        const void *r = nullptr;
        for (const char c : {'I', 'W', 'O'}) {
            const void *cand = std::memchr(p + 1, c, avail - 1);
            if (cand && (!r || cand < r))
                r = cand;
        }
        const uint8_t *next = nullptr;
        if (q && r)
            next = static_cast<const uint8_t *>(q < r ? q : r);
        else
            next = static_cast<const uint8_t *>(q ? q : r);
        if (!next) {
            // Keep the last 3 bytes: they may begin a magic.
            const size_t drop = avail - 3;
            m_skipped += drop;
            m_pos += drop;
            return Item::None;
        }
        const size_t drop = size_t(next - p);
        m_skipped += drop;
        m_pos += drop;
    }
}

} // namespace streamfmt
