// Incremental reader of our container. Bytes go in as they arrive (any
// split); whole packets come out. A stream header met on the way is reported
// too. Garbage, a start in the middle of a packet and damaged packets are
// skipped by searching for the next valid packet header.
#pragma once

#include "streamfmt/StreamHeader.h"
#include "streamfmt/StreamPacket.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace streamfmt {

class PacketParser {
public:
    enum class Item { None, Header, Packet };

    void Push(const void *data, size_t length);
    // Takes the next item: a header (into *header) or a packet (into *packet).
    Item Next(StreamHeader *header, StreamPacket *packet);
    void Reset();

    // Bytes waiting that do not yet form an item.
    size_t Buffered() const { return m_buf.size() - m_pos; }
    // Bytes dropped while looking for a packet start.
    uint64_t SkippedBytes() const { return m_skipped; }

private:
    void Compact();

    std::string m_buf;
    size_t m_pos = 0;
    uint64_t m_skipped = 0;
};

} // namespace streamfmt
