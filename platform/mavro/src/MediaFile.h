// A file the player reads frame by frame: our container (ContainerFile) or
// MP4 (Mp4File).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecParameters;

namespace mavro {

struct FrameEntry {
    int64_t timeMs = 0; // ms since 1970 for our container; media time for MP4 (+ creation time when known)
    bool key = false;
};

class MediaFile {
public:
    virtual ~MediaFile() = default;
    // Picks up frames appended since the last look (growing files).
    virtual void Refresh() = 0;
    virtual const std::vector<FrameEntry> &Frames() const = 0;
    // Payload of frame i (decrypted by the caller when flagged).
    virtual bool Read(size_t index, std::string *data, bool *encrypted, uint16_t *sequence) = 0;
    // The audio track: times of its frames (in the time of Frames()) and
    // frame i as one ADTS frame (decrypted by the caller when flagged).
    virtual const std::vector<int64_t> &AudioTimes() const { return m_noAudio; }
    virtual bool ReadAudio(size_t, std::string *, bool *, uint16_t *) { return false; }
    virtual const AVCodecParameters *Parameters() const { return nullptr; }
    virtual bool Encrypted() const { return false; }
    virtual uint32_t KeyCheck() const { return 0; }
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    static std::unique_ptr<MediaFile> Open(const std::string &path, std::string *error);

private:
    std::vector<int64_t> m_noAudio;
};

} // namespace mavro
