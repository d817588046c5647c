// Re-emits a stream of our container as whole blocks (the header, then one
// block per packet), decrypting payloads when it has the right key. Used by
// the converters for their plain copies.
#pragma once

#include "streamfmt/PacketParser.h"
#include "streamfmt/PayloadCipher.h"

#include <functional>
#include <string>

namespace streamfmt {

class StreamRewriter {
public:
    // type 1: 40-byte header; type 2: one packet.
    using Sink = std::function<void(int type, const std::string &block)>;

    // header may be empty (then the first header met in the data is used).
    // keyText empty: encrypted payloads pass through as they are.
    // False when the header is encrypted and the key is not its key.
    bool Start(const std::string &header, const std::string &keyText, Sink sink);
    void Push(const void *data, size_t length);
    bool HeaderSent() const { return m_headerSent; }
    uint64_t Packets() const { return m_packets; }

private:
    void SendHeader();

    PacketParser m_parser;
    PayloadCipher m_cipher;
    StreamHeader m_header;
    bool m_haveHeader = false;
    bool m_headerSent = false;
    bool m_decrypt = false;
    uint64_t m_packets = 0;
    Sink m_sink;
};

} // namespace streamfmt
