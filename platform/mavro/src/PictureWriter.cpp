/*
 * Turns decoded frames into still-picture bytes. Convert runs a frame through swscale into the
 * wanted pixel format and range. Jpeg encodes the result with the MJPEG encoder, and Bmp lays out
 * a 24-bit bottom-up bitmap by hand. WrapI420 and PackI420 move between a flat I420 buffer and a
 * frame.
 */
#include "PictureWriter.h"

#include "tressic/FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace mavro {
namespace {

// The old full-range "J" formats as their plain form with the range given
// apart, the way swscale wants them (it warns about the J forms).
AVPixelFormat PlainFormat(AVPixelFormat format, bool *fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    default:
        return format;
    }
}

// fullRange: YUV output with the full 0..255 range JPEG expects.
suite::AvPtr<AVFrame> Convert(const AVFrame *src, AVPixelFormat format, bool fullRange = false)
{
    tressic::RouteFfmpegLog();
    suite::AvPtr<AVFrame> dst(av_frame_alloc());
    if (!dst)
        return nullptr;
    dst->format = format;
    dst->width = src->width;
    dst->height = src->height;
    dst->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    // Planes are aligned to 32 bytes; on any failure the function returns null and the owning
    // pointer frees the frame.
    if (av_frame_get_buffer(dst.get(), 32) < 0)
        return nullptr;
    // The source range comes from the frame's colour range, and PlainFormat then forces it to full
    // for a J format whatever the frame says.
    bool srcFull = src->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat srcFormat = PlainFormat(AVPixelFormat(src->format), &srcFull);
    suite::AvPtr<SwsContext> sws(sws_getContext(src->width, src->height, srcFormat, src->width, src->height, format,
                                                SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
        return nullptr;
    // The same default coefficients are used on both sides, so only the range changes. Brightness
    // 0 and contrast and saturation of 1 << 16 (1.0 in 16.16 fixed point) leave the picture
    // otherwise as it is.
    const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(sws.get(), coefficients, srcFull ? 1 : 0, coefficients, fullRange ? 1 : 0, 0, 1 << 16,
                             1 << 16);
    // Width and height are the same on both sides: this is a format change, not a resize.
    sws_scale(sws.get(), src->data, src->linesize, 0, src->height, dst->data, dst->linesize);
    return dst;
}

} // namespace

bool PictureWriter::Jpeg(const AVFrame *frame, std::string *out)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return false;
    // Full-range 4:2:0, matching the encoder's JPEG colour range set below.
    suite::AvPtr<AVFrame> yuv = Convert(frame, AV_PIX_FMT_YUV420P, true);
    if (!yuv)
        return false;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    suite::AvPtr<AVCodecContext> ctx(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!ctx)
        return false;
    ctx->width = frame->width;
    ctx->height = frame->height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->color_range = AVCOL_RANGE_JPEG;
    ctx->time_base = AVRational{1, 25};
    // A fixed quantiser of 3 lambda units; the same quality is also copied onto the frame before
    // sending.
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 3;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return false;
    yuv->quality = ctx->global_quality;
    yuv->pts = 0;
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    // One frame goes in and one packet is expected out; if the encoder yields no packet at once,
    // the call fails rather than draining it.
    if (!pkt || avcodec_send_frame(ctx.get(), yuv.get()) < 0 || avcodec_receive_packet(ctx.get(), pkt.get()) < 0)
        return false;
    out->assign(reinterpret_cast<const char *>(pkt->data), size_t(pkt->size));
    return true;
}

bool PictureWriter::Bmp(const AVFrame *frame, std::string *out)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return false;
    suite::AvPtr<AVFrame> bgr = Convert(frame, AV_PIX_FMT_BGR24);
    if (!bgr)
        return false;
    const int w = frame->width, h = frame->height;
    // Rows are padded to four bytes: a 101-pixel row holds 303 bytes and is stored in 304.
    const int row = (w * 3 + 3) & ~3;
    const uint32_t imageSize = uint32_t(row) * uint32_t(h);
    // 54 bytes is the 14-byte file header plus the 40-byte info header; fields not set below stay
    // zero, meaning no compression and no palette.
    out->assign(54 + imageSize, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&(*out)[0]);
    // Writes a value little-endian, as the bitmap headers require.
    auto put32 = [](uint8_t *q, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            q[i] = uint8_t(v >> (8 * i));
    };
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, 54 + imageSize);
    put32(p + 10, 54);
    put32(p + 14, 40);
    put32(p + 18, uint32_t(w));
    // A positive height means rows are stored bottom-up, so source row y lands at row h - 1 - y.
    put32(p + 22, uint32_t(h));
    // One plane, and 24 bits per pixel at offset 28.
    p[26] = 1;
    p[28] = 24;
    put32(p + 34, imageSize);
    for (int y = 0; y < h; ++y)
        std::memcpy(p + 54 + size_t(h - 1 - y) * size_t(row), bgr->data[0] + y * bgr->linesize[0], size_t(w) * 3);
    return true;
}

suite::AvPtr<AVFrame> PictureWriter::WrapI420(const uint8_t *data, int size, int width, int height)
{
    // Both dimensions must be even for 4:2:0 chroma; 640x480 needs at least 460800 bytes.
    if (!data || width <= 0 || height <= 0 || (width & 1) || (height & 1) || size < width * height * 3 / 2)
        return nullptr;
    suite::AvPtr<AVFrame> f(av_frame_alloc());
    if (!f)
        return nullptr;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    // With alignment 1 the Y plane is followed directly by the U and V planes, each a quarter of
    // its size.
    av_image_fill_arrays(f->data, f->linesize, data, AV_PIX_FMT_YUV420P, width, height, 1);
    return f;
}

bool PictureWriter::PackI420(const AVFrame *frame, std::string *out)
{
    if (!frame || frame->format != AV_PIX_FMT_YUV420P)
        return false;
    const int w = frame->width, h = frame->height;
    // The size is computed with alignment 1, so the packed planes sit back to back with no padding
    // between rows.
    out->resize(size_t(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, w, h, 1)));
    return av_image_copy_to_buffer(reinterpret_cast<uint8_t *>(&(*out)[0]), int(out->size()), frame->data,
                                   frame->linesize, AV_PIX_FMT_YUV420P, w, h, 1) >= 0;
}

} // namespace mavro
