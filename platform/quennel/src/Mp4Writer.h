// MP4 output with libavformat: the H.264 access units are copied into a
// fragmented MP4 (an empty index up front, one fragment per group of
// pictures), written to a file or handed to a sink. A file cut short by a
// crash plays up to its last complete fragment. The sample entry is "avc1"
// with the first key frame's parameter sets in its "avcC" (they also travel
// in band with every key frame): the picture size never changes within a
// file, since the converter re-encodes a stream whose size changes
// (Converter::KeepPictureSize). A file of our own becomes a plain fast-start
// MP4 on Close (FinishMp4File); whoever stores the sink's output runs that
// step on its file. A stream with sound
// gets an AAC track beside the pictures (the ADTS frames without their
// headers), set up from the start since the sound may begin after them.
#pragma once

#include "streamfmt/StreamPacket.h"

#include <functional>
#include <string>
#include <vector>

#include "suite/AvOwners.h"

namespace quennel {

class Mp4Writer {
public:
    using Sink = std::function<void(int type, const uint8_t *data, size_t length)>;

    ~Mp4Writer();
    // path empty: to the sink only. audio: the stream carries sound.
    bool Open(const std::string &path, Sink sink, int fps, bool audio);
    bool Write(const streamfmt::StreamPacket &packet);
    bool Close();
    // Pictures written so far.
    int64_t Samples() const { return m_samples; }
    // The file's picture size, from its first key frame; 0 before that.
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    bool StartMuxer(const std::string &parameterSets, int width, int height);
    bool MuxPacket(AVPacket *packet, int stream, int64_t *lastDts);
    bool WriteAudio(const streamfmt::StreamPacket &packet);
    static int WriteToSink(void *opaque, uint8_t *buf, int size);

    std::string m_path;
    Sink m_sink;
    int m_fps = 15;
    suite::AvOutputPtr m_fmt;
    suite::AvPtr<AVIOContext> m_io;
    bool m_headerWritten = false;
    bool m_headerDelivered = false;
    int64_t m_firstMs = -1;
    int64_t m_lastDts = -1;
    bool m_audio = false;
    int m_width = 0, m_height = 0;
    int m_audioStream = -1;
    int64_t m_lastAudioDts = -1;
    int64_t m_samples = 0;
    bool m_failed = false;
};

} // namespace quennel
