/*
 * Turns a fragmented MP4 into a plain one. IsFragmentedMp4 walks the top-level boxes with pread.
 * FinishMp4File then loads FFmpeg, opens the file with libavformat, and Remux copies its audio and
 * video packets into a hidden file beside it, with the index moved to the front. That file is
 * fsynced and renamed over the original. On any failure after it is created it is unlinked, and
 * the original stays as it was. Errors go into the optional error string.
 */
#include "quennel/Mp4Finish.h"
#include "avlazy/AvLazy.h"

#include "suite/AvOwners.h"
#include "suite/UniqueFd.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quennel {
namespace {

// Reads 32 bits big-endian, widened so that a 64-bit size can be built by shifting.
uint64_t Get32(const uint8_t *p)
{
    return uint64_t(p[0]) << 24 | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 8 | p[3];
}

// The top-level box at offset: its type and size; false past the end or on a
// size that cannot be.
bool BoxAt(int fd, uint64_t offset, uint64_t fileSize, std::string *type, uint64_t *size)
{
    // Sixteen bytes cover a header with a 64-bit size; a shorter read is accepted when at least 8
    // bytes arrive.
    uint8_t head[16];
    if (offset + 8 > fileSize || pread(fd, head, sizeof head, off_t(offset)) < 8)
        return false;
    *type = std::string(reinterpret_cast<const char *>(head + 4), 4);
    *size = Get32(head);
    // A size of 1 means the real size is the 64-bit value that follows the type.
    if (*size == 1) {
        if (offset + 16 > fileSize)
            return false;
        *size = Get32(head + 8) << 32 | Get32(head + 12);
    } else if (*size == 0) {
        *size = fileSize - offset; // to the end of the file
    }
    // Sizes below 8 cannot hold their own header; rejecting them also keeps the caller's walk
    // moving forward.
    return *size >= 8 && offset + *size <= fileSize;
}

void SetError(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A hidden file beside path, created by us alone, with the original's mode.
std::string MakeTempBeside(const std::string &path, mode_t mode)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // mkostemp replaces the six X's, and the leading dot hides the file. Staying in the same
    // folder keeps the later rename on one filesystem.
    std::string name = folder + "/." + base + ".XXXXXX";
    suite::UniqueFd fd(mkostemp(&name[0], O_CLOEXEC));
    if (!fd.IsValid())
        return std::string();
    // mkostemp creates the file with mode 0600, so the original's permission bits are copied onto
    // it. The descriptor closes on return and only the name is used after that.
    fchmod(fd.Get(), mode & 0777);
    return name;
}

// Copies every packet of in into a new plain MP4 at outPath.
bool Remux(AVFormatContext *in, const std::string &outPath, std::string *error)
{
    AVFormatContext *made = nullptr;
    int r = avformat_alloc_output_context2(&made, nullptr, "mp4", outPath.c_str());
    if (r < 0) {
        SetError(error, "no MP4 muxer: " + AvError(r));
        return false;
    }
    suite::AvOutputPtr out(made);
    // map[i] holds the output stream for input stream i, or -1 for a stream that is not audio or
    // video; packets of such streams are dropped.
    std::vector<int> map(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream *is = in->streams[i];
        const AVMediaType kind = is->codecpar->codec_type;
        if (kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream *os = avformat_new_stream(out.get(), nullptr);
        if (!os || avcodec_parameters_copy(os->codecpar, is->codecpar) < 0) {
            SetError(error, "cannot set up the tracks");
            return false;
        }
        // The muxer picks the plain entries: "avc1" (with "avcC") and "mp4a".
        os->codecpar->codec_tag = 0;
        // The demuxer leaves the AAC frame length out; the muxer wants it.
        if (kind == AVMEDIA_TYPE_AUDIO && os->codecpar->codec_id == AV_CODEC_ID_AAC && os->codecpar->frame_size <= 0)
            os->codecpar->frame_size = 1024;
        // The muxer may pick another time base when the header is written, which is why each
        // packet is rescaled to the output stream's own base.
        os->time_base = is->time_base;
        os->avg_frame_rate = is->avg_frame_rate;
        map[i] = os->index;
    }
    // Keeps the recording time of the original.
    if (const AVDictionaryEntry *created = av_dict_get(in->metadata, "creation_time", nullptr, 0))
        av_dict_set(&out->metadata, "creation_time", created->value, 0);
    if ((r = avio_open(&out->pb, outPath.c_str(), AVIO_FLAG_WRITE)) < 0) {
        SetError(error, "cannot write the plain file: " + AvError(r));
        return false;
    }
    AVDictionary *opts = nullptr;
    // The index goes in front of the media once everything is written.
    av_dict_set(&opts, "movflags", "+faststart", 0);
    r = avformat_write_header(out.get(), &opts);
    av_dict_free(&opts);
    if (r < 0) {
        SetError(error, "cannot start the plain file: " + AvError(r));
        return false;
    }
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    if (!pkt)
        return false;
    while ((r = av_read_frame(in, pkt.get())) >= 0) {
        // Guards against a packet whose stream appeared after the map was built.
        const int to = pkt->stream_index < int(map.size()) ? map[size_t(pkt->stream_index)] : -1;
        if (to >= 0) {
            av_packet_rescale_ts(pkt.get(), in->streams[pkt->stream_index]->time_base, out->streams[to]->time_base);
            pkt->stream_index = to;
            // Byte positions in the input mean nothing in the output.
            pkt->pos = -1;
            if ((r = av_interleaved_write_frame(out.get(), pkt.get())) < 0) {
                SetError(error, "cannot write a sample: " + AvError(r));
                return false;
            }
        }
        // Every packet read is released before the next read, the dropped ones too.
        av_packet_unref(pkt.get());
    }
    // The read loop ends on any negative code; only end of file means everything was copied.
    if (r != AVERROR_EOF) {
        SetError(error, "cannot read the fragmented file: " + AvError(r));
        return false;
    }
    // The trailer writes the index, and with faststart it is moved in front of the media.
    if ((r = av_write_trailer(out.get())) < 0) {
        SetError(error, "cannot end the plain file: " + AvError(r));
        return false;
    }
    return true;
}

} // namespace

bool IsFragmentedMp4(const std::string &path)
{
    suite::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!fd.IsValid() || fstat(fd.Get(), &st) != 0)
        return false;
    const uint64_t fileSize = uint64_t(st.st_size);
    std::string type;
    uint64_t size = 0;
    // The first box must be ftyp.
    if (!BoxAt(fd.Get(), 0, fileSize, &type, &size) || type != "ftyp")
        return false;
    bool moov = false;
    // Each box starts where the one before it ended. Example: ftyp, moov, moof gives true; ftyp,
    // moov, mdat gives false.
    for (uint64_t at = size; BoxAt(fd.Get(), at, fileSize, &type, &size); at += size) {
        if (type == "moov")
            moov = true;
        else if (type == "moof")
            return moov;
        else if (type == "mdat")
            return false; // media outside fragments: a plain file
    }
    // The walk reached the end, or a bad box, before any fragment.
    return false;
}

Mp4FinishResult FinishMp4File(const std::string &path, std::string *error)
{
    // Checked first, so a plain file or another format is left alone without loading FFmpeg.
    if (!IsFragmentedMp4(path))
        return Mp4FinishResult::NotFragmented;
    const std::string missing = avlazy::Load();
    if (!missing.empty()) {
        SetError(error, missing);
        return Mp4FinishResult::Failed;
    }
    struct stat st;
    // The mode is read for the temporary file.
    if (stat(path.c_str(), &st) != 0) {
        SetError(error, "the file is gone");
        return Mp4FinishResult::Failed;
    }
    AVFormatContext *opened = nullptr;
    int r = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    if (r < 0) {
        SetError(error, "cannot open the fragmented file: " + AvError(r));
        return Mp4FinishResult::Failed;
    }
    suite::AvPtr<AVFormatContext> in(opened);
    const std::string temp = MakeTempBeside(path, st.st_mode);
    if (temp.empty()) {
        SetError(error, "cannot create a file beside it");
        return Mp4FinishResult::Failed;
    }
    bool ok = Remux(in.get(), temp, error);
    // The input is closed before its name is replaced.
    in.reset();
    if (ok) {
        // On disk before it takes the name: a power cut must not leave an empty file there.
        suite::UniqueFd fd(open(temp.c_str(), O_RDONLY | O_CLOEXEC));
        // The file is reopened by name only to fsync it.
        ok = fd.IsValid() && fsync(fd.Get()) == 0;
        if (!ok)
            SetError(error, "cannot flush the plain file");
    }
    // The rename replaces the original in one step, on the same filesystem.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, "cannot put the plain file in place");
        ok = false;
    }
    if (!ok) {
        // The temporary file is removed on every failure, so only the original remains.
        unlink(temp.c_str());
        return Mp4FinishResult::Failed;
    }
    return Mp4FinishResult::Finished;
}

} // namespace quennel
