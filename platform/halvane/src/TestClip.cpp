/*
 * Builds and caches short H.264 test clips. Each frame is drawn into a YUV 4:2:0 picture: a
 * fisheye scene, a PTZ view into a wider scene, or a plain ramp with a moving box and the label.
 * Frames are encoded with libx264, with a key frame forced at every GOP start. Get looks a clip up
 * in a process-wide map, then in a file under CacheDir whose name hashes every encoding parameter,
 * and only then encodes and writes that file. A cache file is a stream header plus one streamfmt
 * packet per frame, and ReadCache accepts it only as whole GOPs that begin with a key frame.
 */
#include "TestClip.h"

#include "suite/AvOwners.h"

#include "GlyphFont.h"
#include "halvane/FisheyeScene.h"
#include "halvane/OverlayPlan.h"
#include "halvane/PtzScene.h"
#include "halvane/HalvaneSettings.h"
#include "streamfmt/PacketParser.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace halvane {
namespace {

// Part of every cache key, so raising it makes files written in an older layout unreachable rather
// than misread.
constexpr int kFormatVersion = 2;

// Xors each byte into the state and then multiplies, so byte order matters. Equal text gives an
// equal value in every run, which lets cache file names and tints stay stable across processes.
uint64_t Fnv(const std::string &s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Keeps only bytes 0x20 to 0x7e, so only printable ASCII reaches GlyphFont::Draw. Every byte of a
// multibyte UTF-8 character is dropped, so "Cam é" becomes "Cam ".
std::string AsciiLabel(const std::string &label)
{
    std::string out;
    for (unsigned char c : label)
        if (c >= 0x20 && c < 0x7f)
            out += char(c);
    return out;
}

// Marks in the label of a fisheye channel's and an overlay channel's clips.
bool IsFisheyeLabel(const std::string &label)
{
    // The leading space is part of the mark, so a label that begins with FISHEYE does not match.
    return label.find(" FISHEYE") != std::string::npos;
}

bool IsOverlayLabel(const std::string &label)
{
    return label.find(" OVERLAY") != std::string::npos;
}

// A fisheye channel: the fixed synthetic scene through the lens, with the
// time code in the black corner so that pictures still differ.
void DrawFisheye(AVFrame *f, int index, int fps)
{
    // Luma is sampled at pixel centres (c + 0.5), the same point the lens mapping gets for every
    // pixel.
    const int w = f->width, h = f->height;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            f->data[0][r * f->linesize[0] + c] = fisheye::FisheyeLuma(c + 0.5, r + 0.5, w, h);
    // The chroma planes are half width and half height in 4:2:0, and 128 is neutral, so the
    // fisheye picture has no colour.
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            f->data[1][r * f->linesize[1] + c] = 128;
            f->data[2][r * f->linesize[2] + c] = 128;
        }
    // The glyph scale grows by one for every 240 rows: 180 rows give 1, 480 give 2.
    const int scale = std::max(1, h / 240);
    char when[32];
    std::snprintf(when, sizeof when, "F%04d", index);
    (void)fps;
    // The frame number sits two glyph units from the left and ten up from the bottom, in
    // near-white luma 235.
    GlyphFont::Draw(f->data[0], f->linesize[0], w, h, 2 * scale, h - 10 * scale, scale, when, 235);
}

void DrawPicture(AVFrame *f, const std::string &label, int index, int fps, uint64_t tint)
{
    // Fisheye labels bypass everything below, including the moving box and the label text.
    if (IsFisheyeLabel(label)) {
        DrawFisheye(f, index, fps);
        return;
    }
    const int w = f->width, h = f->height;
    uint8_t *y = f->data[0];
    // Chroma comes from the tint: its low seven bits and bits 8 to 14 each give a value in
    // 64..191. For example, tint 0x1234 gives cu = 64 + 52 = 116 and cv = 64 + 18 = 82.
    const int cu = int(64 + tint % 128), cv = int(64 + (tint >> 8) % 128);
    // A PTZ channel shows the part of the wide scene its camera points at.
    ptz::View view;
    // When FromClipLabel returns false, scene coordinates stay equal to the pixel's own, so a
    // plain channel shows the unmoved ramp.
    const bool ptzView = ptz::FromClipLabel(label, &view);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            int x = c, yy = r;
            if (ptzView)
                ptz::ScenePixel(view, c, r, w, h, &x, &yy);
            // A diagonal ramp that wraps every 128 steps and shifts 3 steps per frame, mapped to
            // luma 40..103. The double modulo keeps it non-negative for negative scene
            // coordinates: a sum of -5 gives 123, then 61, then 101.
            y[r * f->linesize[0] + c] = uint8_t(40 + ((((x + yy + index * 3) % 128) + 128) % 128) / 2);
        }
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            uint8_t blue = uint8_t(cu), red = uint8_t(cv);
            if (ptzView) {
                double u = 0, v = 0;
                // Each chroma sample covers a 2x2 luma block, so it is mapped from that block's
                // centre (2c+1, 2r+1). The scene position then shades the channel's base blue and
                // red.
                ptz::PixelToScene(view, 2 * c + 1, 2 * r + 1, w, h, &u, &v);
                blue = ptz::SceneBlue(cu, v);
                red = ptz::SceneRed(cv, u);
            }
            f->data[1][r * f->linesize[1] + c] = blue;
            f->data[2][r * f->linesize[2] + c] = red;
        }
    // A box that moves across the picture.
    const int box = std::max(8, h / 6);
    const int span = std::max(1, w - box);
    // The box side is a sixth of the height (at least 8). It moves max(2, w/60) pixels per frame
    // and wraps before w - box. At 320x180 the box is 30, the step is 5 and the span is 290, so
    // frame 60 puts it at 300 % 290 = 10.
    const int bx = (index * std::max(2, w / 60)) % span;
    const int by = h / 2 - box / 2;
    // The bounds keep the box inside the picture when it is wider or taller than what remains.
    for (int r = by; r < by + box && r < h; ++r)
        for (int c = bx; c < bx + box && c < w; ++c)
            y[r * f->linesize[0] + c] = 235;
    // Text uses one glyph scale step per 120 rows, twice the fisheye rate.
    const int scale = std::max(1, h / 120);
    const std::string text = AsciiLabel(label);
    char when[64];
    // Time comes from the frame index as seconds and hundredths. For example, index 22 at 15 fps
    // gives "T+01.46 F0022".
    std::snprintf(when, sizeof when, "T+%02d.%02d F%04d", index / fps, (index % fps) * 100 / fps, index);
    // The label is drawn first in dark luma 16, shifted one scale step down and right as a shadow,
    // then in 235 on top. Reversing the order would hide the bright text.
    GlyphFont::Draw(y, f->linesize[0], w, h, 4 * scale + scale, 4 * scale + scale, scale, text, 16);
    GlyphFont::Draw(y, f->linesize[0], w, h, 4 * scale, 4 * scale, scale, text, 235);
    GlyphFont::Draw(y, f->linesize[0], w, h, 4 * scale, h - 12 * scale, scale, when, 235);
}

// Rebuilds a clip from a cache file. It returns false for a missing file or for content that
// breaks Clip's rules, so Get re-encodes instead. Fields are filled as parsing goes, so on false
// the partly filled clip must not be used.
bool ReadCache(const std::string &path, Clip *clip)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    streamfmt::PacketParser parser;
    parser.Push(bytes.data(), bytes.size());
    streamfmt::StreamHeader header;
    streamfmt::StreamPacket packet;
    bool haveHeader = false;
    for (;;) {
        const auto item = parser.Next(&header, &packet);
        if (item == streamfmt::PacketParser::Item::None)
            break;
        // A header only sets the clip's size, rate and GOP. If several headers appear, the last
        // one wins.
        if (item == streamfmt::PacketParser::Item::Header) {
            haveHeader = true;
            clip->width = header.width;
            clip->height = header.height;
            clip->fps = header.frameRate;
            clip->gop = header.gop;
            continue;
        }
        // Every packet becomes one frame, keeping its key flag and moving its payload out of the
        // parser's output.
        clip->frames.push_back({packet.IsKey(), std::move(packet.payload)});
    }
    // The file is accepted only with a header, a positive gop, a frame count that is a non-zero
    // multiple of gop, and a key frame first. With gop 15, 45 frames pass and 44 fail.
    return haveHeader && !clip->frames.empty() && clip->gop > 0 && clip->frames.size() % size_t(clip->gop) == 0 &&
           clip->frames.front().key;
}

// Writes the header and then one packet per frame, stamped from the frame index: frame 7 at 15 fps
// gets 7 * 1000 / 15 = 466 ms. Any failure is silent, so the clip is still returned from memory
// and a later run encodes it again.
void WriteCache(const std::string &path, const Clip &clip)
{
    std::error_code ec;
    // The error code absorbs the case of a directory that already exists.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    streamfmt::StreamHeader header;
    header.width = uint16_t(clip.width);
    header.height = uint16_t(clip.height);
    header.frameRate = uint16_t(clip.fps);
    header.gop = uint16_t(clip.gop);
    // Several test programs may encode the same clip at once: each writes
    // its own temporary file and the last rename wins.
    const std::string tmp =
        path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(&clip));
    {
        // The stream closes at the end of this block, before the rename, so the file that gets
        // renamed is complete.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        out << header.ToBytes();
        for (size_t i = 0; i < clip.frames.size(); ++i) {
            streamfmt::StreamPacket p;
            p.timestampMs = int64_t(i) * 1000 / clip.fps;
            p.frameType = clip.frames[i].key ? streamfmt::kFrameKey : streamfmt::kFrameInter;
            // The sequence number is the frame index.
            p.sequence = uint16_t(i);
            p.payload = clip.frames[i].accessUnit;
            out << p.Serialize();
        }
    }
    // The rename replaces any earlier file at path. If it fails, the temporary file is removed so
    // it does not accumulate.
    std::filesystem::rename(tmp, path, ec);
    if (ec)
        std::filesystem::remove(tmp, ec);
}

} // namespace

// Hashes the format version and every parameter that changes the encoded bytes. The size is also
// spelled out, giving names such as clip-<16 hex digits>-320x180.qsc.
std::string TestClip::CacheFileName(const std::string &label, int width, int height, int fps, int gop, int seconds)
{
    std::ostringstream key;
    key << kFormatVersion << '|' << label << '|' << width << 'x' << height << '|' << fps << '|' << gop << '|'
        << seconds;
    char name[64];
    std::snprintf(name, sizeof name, "clip-%016llx-%dx%d.qsc", static_cast<unsigned long long>(Fnv(key.str())), width,
                  height);
    return name;
}

// Encodes whole GOPs covering at least the asked seconds. It returns null, and sets *error when
// error is given, for bad parameters, a missing libx264, or output that does not meet Clip's
// rules.
std::shared_ptr<Clip> TestClip::Encode(const std::string &label, int width, int height, int fps, int gop, int seconds,
                                       std::string *error)
{
    auto fail = [error](const char *what) {
        if (error)
            *error = what;
        return std::shared_ptr<Clip>();
    };
    // Dimensions are rounded down to even, as 4:2:0 chroma requires, so 321x181 becomes 320x180.
    // The size check runs after rounding.
    width &= ~1;
    height &= ~1;
    if (width < 16 || height < 16 || fps <= 0 || gop <= 0 || seconds <= 0)
        return fail("bad clip parameters");
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return fail("libx264 encoder not available");
    // The encoder's statistics lines are noise in the programs' output.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_WARNING);
    suite::AvPtr<AVCodecContext> ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return fail("cannot open the H.264 encoder");
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = AVRational{1, fps};
    ctx->framerate = AVRational{fps, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->gop_size = gop;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "crf", height <= 240 ? "30" : "28", 0);
    // With no B-frames and zero latency, every input frame yields one packet in order. Equal min
    // and max keyint with scenecut off place key frames only at GOP starts. repeat-headers puts
    // the parameter sets before every key frame, so any GOP can start a loop.
    const std::string params = "keyint=" + std::to_string(gop) + ":min-keyint=" + std::to_string(gop) +
                               ":scenecut=0:repeat-headers=1:bframes=0";
    av_opt_set(ctx->priv_data, "x264-params", params.c_str(), 0);
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return fail("cannot open the H.264 encoder");
    auto clip = std::make_shared<Clip>();
    clip->width = width;
    clip->height = height;
    clip->fps = fps;
    clip->gop = gop;
    suite::AvPtr<AVFrame> frame(av_frame_alloc());
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    if (!frame || !pkt)
        return fail("out of memory");
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    // The buffer's rows may be padded, which is why every drawing loop indexes by linesize rather
    // than width.
    av_frame_get_buffer(frame.get(), 0);
    // Rounded up to whole GOPs: 15 fps for 5 s with gop 20 is 75 frames, which becomes 80.
    const int total = ((fps * seconds + gop - 1) / gop) * gop;
    // One colour per channel and level, wherever its camera points.
    const uint64_t tint = Fnv(label.substr(0, label.find(" PTZ ")));
    // Copies each packet's bytes into a new frame before unref returns the packet to the encoder.
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx.get(), pkt.get()) == 0) {
            clip->frames.push_back({(pkt->flags & AV_PKT_FLAG_KEY) != 0,
                                    std::string(reinterpret_cast<const char *>(pkt->data), size_t(pkt->size))});
            av_packet_unref(pkt.get());
        }
    };
    for (int i = 0; i < total; ++i) {
        // The encoder may still hold a reference to the previous frame's buffers, so they are made
        // writable before drawing over them.
        av_frame_make_writable(frame.get());
        DrawPicture(frame.get(), label, i, fps, tint);
        // With a time base of 1/fps, the pts is simply the frame index.
        frame->pts = i;
        // Force key frames exactly at GOP starts so every loop starts cleanly.
        frame->pict_type = (i % gop == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0)
            break;
        drain();
    }
    // A null frame flushes the encoder, and the last drain collects whatever packets it still
    // holds.
    avcodec_send_frame(ctx.get(), nullptr);
    drain();
    // Without B-frames each input frame gives exactly one packet, so a shorter count, including
    // one left by the early break above, means a bad encode.
    if (int(clip->frames.size()) != total || !clip->frames.front().key)
        return fail("encoder produced an unexpected clip");
    for (int i = 0; i < total; ++i)
        clip->frames[size_t(i)].key = (i % gop == 0);
    // Overlay channels carry their boxes in every picture.
    if (IsOverlayLabel(label))
        for (ClipFrame &f : clip->frames)
            f.accessUnit = streamfmt::OverlaySei::Insert(f.accessUnit, ChannelOverlay());
    return clip;
}

// One process-wide mutex covers the whole lookup, including the disk read and the encode.
// Concurrent callers therefore wait, and each parameter set is encoded at most once per process. A
// failed encode is not remembered, so the next call tries again.
std::shared_ptr<const Clip> TestClip::Get(const std::string &label, int width, int height, int fps, int gop,
                                          int seconds, std::string *error)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Clip>> memory;
    const std::string name = CacheFileName(label, width, height, fps, gop, seconds);
    std::lock_guard<std::mutex> lock(mutex);
    auto it = memory.find(name);
    if (it != memory.end())
        return it->second;
    const std::string path = CacheDir() + "/" + name;
    auto clip = std::make_shared<Clip>();
    // The fresh clip is kept only when the file reads back whole; otherwise Encode's result
    // replaces it.
    if (!ReadCache(path, clip.get())) {
        clip = Encode(label, width, height, fps, gop, seconds, error);
        if (!clip)
            return nullptr;
        // Only freshly encoded clips are written, so a clip read from disk is never rewritten.
        WriteCache(path, *clip);
    }
    memory[name] = clip;
    return clip;
}

} // namespace halvane
