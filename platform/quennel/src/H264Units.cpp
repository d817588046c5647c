/*
 * Reads two things out of an H.264 access unit in Annex B form: its parameter sets, by a plain
 * byte scan, and its picture size, by running a throwaway libavcodec parser over it. Neither
 * function keeps state between calls.
 */
#include "H264Units.h"

#include "suite/AvOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>

namespace quennel {

std::string ParameterSets(const std::string &au)
{
    std::string out;
    const auto *p = reinterpret_cast<const uint8_t *>(au.data());
    const size_t n = au.size();
    size_t i = 0;
    // Returns the offset of the next 00 00 01 at or after from, or n when none is left, which ends
    // the outer loop.
    auto nextStart = [&](size_t from) {
        for (size_t k = from; k + 3 <= n; ++k)
            if (p[k] == 0 && p[k + 1] == 0 && p[k + 2] == 1)
                return k;
        return n;
    };
    i = nextStart(0);
    while (i < n) {
        const size_t nal = i + 3;
        size_t next = nextStart(nal);
        size_t end = next;
        // Example: in "00 00 00 01 67 … 00 00 00 01 68 …" the scan finds the 00 00 01 in front of
        // 68; the zero just before it belongs to the 4-byte start code and is trimmed, so the SPS
        // ends at its own last byte.
        while (end > nal && p[end - 1] == 0)
            --end; // trailing zero of a 4-byte start code
        // A start code at the very end leaves no header byte to read.
        if (nal < n) {
            const int type = p[nal] & 0x1f;
            // The low five bits of the NAL header give its type: 7 is SPS and 8 is PPS. Other
            // units are dropped, and each kept one gets a 4-byte start code whatever it had
            // before.
            if (type == 7 || type == 8) {
                out.append("\x00\x00\x00\x01", 4);
                out.append(reinterpret_cast<const char *>(p + nal), end - nal);
            }
        }
        i = next;
    }
    return out;
}

bool PictureSizeOf(const std::string &accessUnit, int *width, int *height)
{
    // libavcodec's parser reads the SPS (cropping, field coding) as the decoder will.
    suite::AvPtr<AVCodecParserContext> parser(av_parser_init(AV_CODEC_ID_H264));
    suite::AvPtr<AVCodecContext> ctx(avcodec_alloc_context3(nullptr));
    bool ok = false;
    if (parser && ctx) {
        // The unit is marked as one whole frame, so a single parse call sets the size without
        // waiting for the next frame.
        parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        std::string padded = accessUnit;
        // libavcodec may read past the end of its input, so zero padding is appended; the length
        // passed leaves the padding out.
        padded.append(AV_INPUT_BUFFER_PADDING_SIZE, '\0');
        uint8_t *out = nullptr;
        int outSize = 0;
        av_parser_parse2(parser.get(), ctx.get(), &out, &outSize, reinterpret_cast<const uint8_t *>(padded.data()),
                         int(accessUnit.size()), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        // Width and height stay 0 when the parser found no usable SPS and slice.
        ok = parser->width > 0 && parser->height > 0;
        if (ok) {
            *width = parser->width;
            *height = parser->height;
        }
    }
    return ok;
}

} // namespace quennel
