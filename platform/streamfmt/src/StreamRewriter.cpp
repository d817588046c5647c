/*
 * Re-emits a packet stream through a sink, decrypting payloads when the stream header marks them
 * encrypted and the held key's check value equals the header's. Start takes a header given up
 * front and resets all state. Push feeds raw bytes to the parser and forwards each packet as type
 * 2. The header goes out once as type 1, just before the first packet.
 */
#include "streamfmt/StreamRewriter.h"

namespace streamfmt {

bool StreamRewriter::Start(const std::string &header, const std::string &keyText, Sink sink)
{
    m_sink = std::move(sink);
    m_cipher = PayloadCipher(keyText);
    m_haveHeader = StreamHeader::Parse(reinterpret_cast<const uint8_t *>(header.data()), header.size(), &m_header);
    m_headerSent = false;
    m_decrypt = false;
    m_packets = 0;
    m_parser.Reset();
    if (m_haveHeader && m_header.encrypted && m_cipher.HasKey()) {
        // A key whose check differs from the header's refuses the stream, while having no key at
        // all passes packets on still encrypted.
        if (m_cipher.KeyCheck() != m_header.keyCheck)
            return false;
        m_decrypt = true;
    }
    return true;
}

void StreamRewriter::SendHeader()
{
    if (m_headerSent || !m_haveHeader)
        return;
    StreamHeader out = m_header;
    if (m_decrypt) {
        out.encrypted = false;
        out.keyCheck = 0;
    }
    m_headerSent = true;
    if (m_sink)
        m_sink(1, out.ToBytes());
}

void StreamRewriter::Push(const void *data, size_t length)
{
    m_parser.Push(data, length);
    StreamHeader h;
    StreamPacket p;
    for (;;) {
        const auto item = m_parser.Next(&h, &p);
        if (item == PacketParser::Item::None)
            return;
        if (item == PacketParser::Item::Header) {
            // Only the first header counts. If one learnt here fails the key check, the stream is
            // not refused and its packets stay encrypted.
            if (!m_haveHeader) {
                m_header = h;
                m_haveHeader = true;
                m_decrypt = h.encrypted && m_cipher.HasKey() && m_cipher.KeyCheck() == h.keyCheck;
            }
            continue;
        }
        if (p.IsEncrypted() && m_decrypt) {
            m_cipher.Apply(&p);
            p.flags &= uint8_t(~kFlagEncrypted);
        }
        SendHeader();
        ++m_packets;
        if (m_sink)
            m_sink(2, p.Serialize());
    }
}

} // namespace streamfmt
