/*
 * Finds where a plain copy ends in time by parsing only its tail with the packet parser and taking
 * the timestamp of the last video packet found there. The tail starts at 256 KiB and doubles until
 * a video packet turns up, the whole file has been read, or the tail reaches 32 MiB. Failing to
 * open or seek the file, or finding no video packet, gives -1.
 */
#include "download/engine/PlainCopyEnd.h"

#include "streamfmt/PacketParser.h"

#include <QFile>

namespace {

// The tail read first; it grows until a whole packet is found or the file
// is read.
constexpr qint64 kFirstTail = 256 * 1024;
constexpr qint64 kLongestTail = 32 * 1024 * 1024;

int64_t LastTimestampMs(const QByteArray &tail)
{
    streamfmt::PacketParser parser;
    parser.Push(tail.constData(), size_t(tail.size()));
    streamfmt::StreamHeader header;
    streamfmt::StreamPacket packet;
    int64_t last = -1;
    for (;;) {
        const auto item = parser.Next(&header, &packet);
        if (item == streamfmt::PacketParser::Item::None)
            return last;
        if (item == streamfmt::PacketParser::Item::Packet && packet.IsVideo())
            last = packet.timestampMs;
    }
}

} // namespace

int64_t PlainCopyEnd::Seconds(const QString &path)
{
    const int64_t ms = Milliseconds(path);
    // Truncates toward zero, so 2999 ms gives 2 s.
    return ms < 0 ? -1 : ms / 1000;
}

int64_t PlainCopyEnd::Milliseconds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = file.size();
    for (qint64 tail = kFirstTail;; tail *= 2) {
        // For a 1 MiB file the reads start at 768 KiB, then 512 KiB, then 0.
        const qint64 from = std::max<qint64>(0, size - tail);
        if (!file.seek(from))
            return -1;
        const int64_t ms = LastTimestampMs(file.read(size - from));
        if (ms >= 0)
            return ms;
        if (from == 0 || tail >= kLongestTail)
            return -1;
    }
}
