// Owners of FFmpeg objects: AvPtr<AVFrame> and the rest free their object
// exactly once, by whoever holds it last, on every path out of a scope.
// Header-only: a library that links FFmpeg includes it without a new edge.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace suite {

struct AvFree {
    void operator()(AVFrame *p) const { av_frame_free(&p); }
    void operator()(AVPacket *p) const { av_packet_free(&p); }
    void operator()(AVCodecContext *p) const { avcodec_free_context(&p); }
    // A context opened for reading; an output context is closed by its writer
    // (trailer, then its own I/O), which then frees it with avformat_free_context.
    void operator()(AVFormatContext *p) const { avformat_close_input(&p); }
    void operator()(SwsContext *p) const { sws_freeContext(p); }
    void operator()(AVBufferRef *p) const { av_buffer_unref(&p); }
    void operator()(AVCodecParserContext *p) const { av_parser_close(p); }
    void operator()(AVBSFContext *p) const { av_bsf_free(&p); }
    // Our own I/O context (avio_alloc_context) with the buffer it was given.
    void operator()(AVIOContext *p) const
    {
        if (p)
            av_freep(&p->buffer);
        avio_context_free(&p);
    }
};

template <class T> using AvPtr = std::unique_ptr<T, AvFree>;

// A context made for writing: closes the file it opened itself (a custom
// I/O context stays its writer's), then frees the context.
struct AvOutputFree {
    void operator()(AVFormatContext *p) const
    {
        if (p && !(p->flags & AVFMT_FLAG_CUSTOM_IO))
            avio_closep(&p->pb);
        avformat_free_context(p);
    }
};
using AvOutputPtr = std::unique_ptr<AVFormatContext, AvOutputFree>;

} // namespace suite
