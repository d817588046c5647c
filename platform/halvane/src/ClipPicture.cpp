/*
 * Renders one picture of an encoded test clip as a JPEG file by decoding H.264 access units and
 * re-encoding the last picture. WriteJpeg validates the index and picks the first unit to decode.
 * It then chains DecodeUpTo, EncodeJpeg and WriteFile, stopping at the first failure, whose
 * message lands in *error. Each step creates and frees its own codec context, so no state outlives
 * a call.
 */
#include "ClipPicture.h"

#include "suite/AvOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>
#include <memory>

namespace halvane {
namespace {

using CodecPtr = suite::AvPtr<AVCodecContext>;
using FramePtr = suite::AvPtr<AVFrame>;
using PacketPtr = suite::AvPtr<AVPacket>;

// Decodes access units [first, last] and keeps the last picture.
bool DecodeUpTo(const Clip &clip, size_t first, size_t last, AVFrame *out, std::string *error)
{
    // A fresh decoder per call means no earlier picture can leak into this one.
    CodecPtr decoder(avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264)));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!decoder || !packet || !frame || avcodec_open2(decoder.get(), decoder->codec, nullptr) < 0) {
        *error = "no H.264 decoder";
        return false;
    }
    bool have = false;
    // Pulls every frame the decoder has ready, keeping only the newest in out, so after the loop
    // out holds the picture for unit last.
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            av_frame_unref(out);
            av_frame_move_ref(out, frame.get());
            have = true;
        }
    };
    for (size_t i = first; i <= last; ++i) {
        const std::string &unit = clip.frames[i].accessUnit;
        // The packet points straight into the clip's string without copying or taking ownership.
        // The const_cast is needed because AVPacket's data field is non-const.
        packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(unit.data()));
        packet->size = int(unit.size());
        if (avcodec_send_packet(decoder.get(), packet.get()) < 0) {
            *error = "the clip does not decode";
            return false;
        }
        drain();
    }
    // A null packet signals end of input, so pictures the decoder still holds back are released by
    // the final drain.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    if (!have)
        *error = "no picture decoded";
    return have;
}

bool EncodeJpeg(const AVFrame *picture, std::string *jpeg, std::string *error)
{
    // Each call opens a new MJPEG encoder, sized from the picture. A fixed quantiser of 3 is used
    // through QSCALE and global_quality.
    CodecPtr encoder(avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_MJPEG)));
    if (!encoder) {
        *error = "no JPEG encoder";
        return false;
    }
    encoder->width = picture->width;
    encoder->height = picture->height;
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    encoder->time_base = {1, 25};
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * 3;
    PacketPtr packet(av_packet_alloc());
    if (!packet || avcodec_open2(encoder.get(), encoder->codec, nullptr) < 0) {
        *error = "the JPEG encoder does not open";
        return false;
    }
    FramePtr frame(av_frame_clone(picture));
    // Only the format label changes, because the decoder's planar 4:2:0 planes are reused as they
    // are.
    frame->format = AV_PIX_FMT_YUVJ420P; // same planes, full range label
    frame->quality = encoder->global_quality;
    frame->pict_type = AV_PICTURE_TYPE_I;
    // A single intra frame in and a single packet out make the complete JPEG file.
    if (avcodec_send_frame(encoder.get(), frame.get()) < 0 || avcodec_receive_packet(encoder.get(), packet.get()) < 0) {
        *error = "JPEG encoding failed";
        return false;
    }
    jpeg->assign(reinterpret_cast<const char *>(packet->data), size_t(packet->size));
    return true;
}

bool WriteFile(const std::string &path, const std::string &bytes, std::string *error)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked too, since buffered bytes may fail to reach the disk there. On any failure
    // the partial file is removed.
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

bool ClipPicture::WriteJpeg(const Clip &clip, int64_t index, const std::string &path, std::string *error)
{
    if (clip.frames.empty() || index < 0 || size_t(index) >= clip.frames.size()) {
        *error = "no such picture";
        return false;
    }
    const size_t last = size_t(index);
    // Decoding starts at the nearest lower multiple of clip.gop. With gop 25 and index 37 it
    // decodes units 25 to 37, 13 in all.
    const size_t first = last - last % size_t(clip.gop);
    FramePtr picture(av_frame_alloc());
    std::string jpeg;
    return picture && DecodeUpTo(clip, first, last, picture.get(), error) && EncodeJpeg(picture.get(), &jpeg, error) &&
           WriteFile(path, jpeg, error);
}

} // namespace halvane
