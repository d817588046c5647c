// Our stream container as a file, indexed packet by packet; a file that is
// still being written is indexed further on each Refresh.
#pragma once

#include "MediaFile.h"
#include "streamfmt/StreamHeader.h"

#include <cstdio>

namespace mavro {

// Frames() and AudioTimes() hand out the member vectors by reference, so a Refresh that appends
// entries to them can invalidate references and iterators a caller still holds.
class ContainerFile : public MediaFile {
public:
    ~ContainerFile() override;
    bool Open(const std::string &path, std::string *error);

    void Refresh() override;
    const std::vector<FrameEntry> &Frames() const override { return m_frames; }
    bool Read(size_t index, std::string *data, bool *encrypted, uint16_t *sequence) override;
    const std::vector<int64_t> &AudioTimes() const override { return m_audioTimes; }
    bool ReadAudio(size_t index, std::string *data, bool *encrypted, uint16_t *sequence) override;
    bool Encrypted() const override { return m_header.encrypted; }
    uint32_t KeyCheck() const override { return m_header.keyCheck; }
    int Width() const override { return m_header.width; }
    int Height() const override { return m_header.height; }

private:
    // Where one packet's payload lies in the file, with the sequence number and encrypted flag
    // that Read and ReadAudio hand back with it; ReadAt fills those same three outputs from one of
    // these.
    struct Location {
        int64_t offset;
        uint32_t size;
        uint16_t sequence;
        bool encrypted;
    };
    bool ReadAt(const Location &l, std::string *data, bool *encrypted, uint16_t *sequence);

    FILE *m_file = nullptr;
    streamfmt::StreamHeader m_header;
    int64_t m_scanned = 0;
    std::vector<FrameEntry> m_frames;
    // Kept alongside m_frames, one Location for each frame entry; m_audioLocations does the same
    // for m_audioTimes.
    std::vector<Location> m_locations;
    std::vector<int64_t> m_audioTimes;
    std::vector<Location> m_audioLocations;
};

} // namespace mavro
