// MP4 (and other libavformat-readable) files with one H.264 track and
// optionally an AAC sound track.
#pragma once

#include "MediaFile.h"
#include "suite/AvOwners.h"

namespace mavro {

class Mp4File : public MediaFile {
public:
    ~Mp4File() override;
    bool Open(const std::string &path, std::string *error);

    void Refresh() override {}
    const std::vector<FrameEntry> &Frames() const override { return m_frames; }
    bool Read(size_t index, std::string *data, bool *encrypted, uint16_t *sequence) override;
    const std::vector<int64_t> &AudioTimes() const override { return m_audioTimes; }
    bool ReadAudio(size_t index, std::string *data, bool *encrypted, uint16_t *sequence) override;
    const AVCodecParameters *Parameters() const override;
    int Width() const override;
    int Height() const override;

private:
    bool ReadNext(std::string *data, int64_t *pts);

    suite::AvPtr<AVFormatContext> m_fmt;
    suite::AvPtr<AVPacket> m_packet;
    int m_stream = -1;
    int64_t m_baseMs = 0;
    std::vector<FrameEntry> m_frames;
    std::vector<int64_t> m_pts; // stream time base
    size_t m_next = 0;          // index the next sequential read gives
    std::vector<int64_t> m_audioTimes;
    std::vector<std::string> m_audioFrames; // ADTS
};

} // namespace mavro
