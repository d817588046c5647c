/*
 * Fuzz entry that feeds arbitrary bytes to PacketParser in uneven pieces, drains every item after
 * each piece and runs the cipher over packets flagged encrypted.
 */
#include "streamfmt/PacketParser.h"
#include "streamfmt/PayloadCipher.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    streamfmt::PacketParser parser;
    streamfmt::PayloadCipher cipher(std::string("ABCDEF"));
    // Feed in uneven pieces so that split headers are exercised.
    size_t pos = 0, step = 1;
    while (pos < size) {
        const size_t n = std::min(step, size - pos);
        parser.Push(data + pos, n);
        pos += n;
        // Piece sizes go 1, 4, 13, 40, 24, 73, and so on, and always stay between 1 and 97.
        step = step * 3 % 97 + 1;
        streamfmt::StreamHeader h;
        streamfmt::StreamPacket p;
        while (parser.Next(&h, &p) != streamfmt::PacketParser::Item::None)
            if (p.IsEncrypted())
                cipher.Apply(&p);
    }
    return 0;
}
