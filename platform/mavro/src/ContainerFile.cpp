/*
 * Indexes a container file that may still be growing. Open checks the stream header; Refresh then
 * walks packet headers from m_scanned, recording where each video and audio payload lies, and
 * stops at the first incomplete packet so that a later call resumes there. Read and ReadAudio
 * fetch a payload by its position in the video or audio list.
 */
#include "ContainerFile.h"

#include "streamfmt/StreamPacket.h"

#include <cstring>

namespace mavro {

ContainerFile::~ContainerFile()
{
    if (m_file)
        fclose(m_file);
}

bool ContainerFile::Open(const std::string &path, std::string *error)
{
    m_file = fopen(path.c_str(), "rb");
    if (!m_file) {
        *error = "cannot open file";
        return false;
    }
    uint8_t head[streamfmt::kHeaderSize];
    if (fread(head, 1, sizeof head, m_file) != sizeof head ||
        !streamfmt::StreamHeader::Parse(head, sizeof head, &m_header)) {
        *error = "not a stream file";
        return false;
    }
    m_scanned = streamfmt::kHeaderSize;
    Refresh();
    return true;
}

void ContainerFile::Refresh()
{
    if (!m_file)
        return;
    // Clears the end-of-file flag left by an earlier short read, so that reads of newly written
    // bytes can succeed.
    clearerr(m_file);
    // Reads packet headers and skips payloads; on damage moves one byte on
    // until a valid packet header is found again.
    uint8_t buf[streamfmt::kPacketHeaderSize];
    for (;;) {
        if (fseeko(m_file, m_scanned, SEEK_SET) != 0)
            return;
        const size_t got = fread(buf, 1, sizeof buf, m_file);
        if (got < sizeof buf)
            return; // the rest has not been written yet
        streamfmt::StreamPacket p;
        uint32_t size = 0;
        if (streamfmt::StreamPacket::ParseHeader(buf, sizeof buf, &p, &size)) {
            fseeko(m_file, 0, SEEK_END);
            const int64_t end = ftello(m_file);
            // The payload must be whole on disk; otherwise m_scanned stays at this header and the
            // next Refresh tries it again.
            if (m_scanned + int64_t(sizeof buf) + size > end)
                return; // payload still being written
            // The offset is where the payload starts: a header at offset 64 with a 100-byte
            // payload gives offset 64 + kPacketHeaderSize, and the scan moves on to 164 +
            // kPacketHeaderSize.
            const Location l{m_scanned + int64_t(sizeof buf), size, p.sequence, p.IsEncrypted()};
            if (p.IsAudio()) {
                m_audioLocations.push_back(l);
                m_audioTimes.push_back(p.timestampMs);
            } else {
                m_locations.push_back(l);
                m_frames.push_back({p.timestampMs, p.IsKey()});
            }
            m_scanned += int64_t(sizeof buf) + size;
            continue;
        }
        streamfmt::StreamHeader h;
        // A whole stream header in mid-file is skipped; bytes that only carry its magic get the
        // one-byte step below.
        if (streamfmt::StreamHeader::HasMagic(buf, sizeof buf)) {
            uint8_t head[streamfmt::kHeaderSize];
            fseeko(m_file, m_scanned, SEEK_SET);
            if (fread(head, 1, sizeof head, m_file) < sizeof head)
                return;
            if (streamfmt::StreamHeader::Parse(head, sizeof head, &h)) {
                m_scanned += streamfmt::kHeaderSize; // a later stream header: skip it
                continue;
            }
        }
        ++m_scanned;
    }
}

bool ContainerFile::Read(size_t index, std::string *data, bool *encrypted, uint16_t *sequence)
{
    return index < m_locations.size() && ReadAt(m_locations[index], data, encrypted, sequence);
}

bool ContainerFile::ReadAudio(size_t index, std::string *data, bool *encrypted, uint16_t *sequence)
{
    return index < m_audioLocations.size() && ReadAt(m_audioLocations[index], data, encrypted, sequence);
}

bool ContainerFile::ReadAt(const Location &l, std::string *data, bool *encrypted, uint16_t *sequence)
{
    data->resize(l.size);
    clearerr(m_file);
    // A zero-size payload reads nothing and succeeds.
    if (fseeko(m_file, l.offset, SEEK_SET) != 0 || (l.size && fread(&(*data)[0], 1, l.size, m_file) != l.size))
        return false;
    *encrypted = l.encrypted;
    *sequence = l.sequence;
    return true;
}

} // namespace mavro
