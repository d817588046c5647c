/*
 * Builds, places and finds unregistered user-data SEI NAL units in H.264 Annex-B access units.
 * MakeNal wraps a 16-byte UUID and a text, and Insert puts such a NAL before the first slice. Find
 * scans each NAL for an SEI whose first message carries the UUID and returns the bytes after it.
 */
#include "streamfmt/UserDataSei.h"

#include <cstring>
#include <vector>

namespace streamfmt {
namespace {

constexpr unsigned char kNalSei = 6;
constexpr unsigned char kSeiUserDataUnregistered = 5;

// Start of each NAL (after its start code) in an Annex-B buffer.
std::vector<size_t> NalStarts(const unsigned char *p, size_t n)
{
    std::vector<size_t> starts;
    // A four-byte code 00 00 00 01 matches at its second byte, so each start points just past the
    // 01 whichever code length is used.
    for (size_t i = 0; i + 3 <= n; ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    return starts;
}

} // namespace

std::string UserDataSei::MakeNal(const char *uuid, const std::string &text)
{
    std::string nal("\0\0\0\1", 4);
    nal += char(kNalSei);
    nal += char(kSeiUserDataUnregistered);
    size_t size = kUuidSize + text.size();
    // The size is coded as runs of 0xff plus one last byte: 16 + 13 digits = 29 is the single byte
    // 29, while 300 becomes 0xff then 45.
    for (; size >= 255; size -= 255)
        nal += char(0xff);
    nal += char(size);
    nal.append(uuid, kUuidSize);
    nal += text;
    nal += char(0x80); // rbsp trailing bits
    return nal;
}

std::string UserDataSei::Insert(const std::string &accessUnit, const std::string &nal)
{
    const auto *p = reinterpret_cast<const unsigned char *>(accessUnit.data());
    for (size_t start : NalStarts(p, accessUnit.size())) {
        const int type = p[start] & 0x1f;
        // Types 1 and 5 are slices. Take 16 bytes of parameter sets followed by "00 00 00 01 65…":
        // the match is at 17 and start is 20. codeStart 17 steps back over the extra zero to 16,
        // so the NAL goes in at 16, after the parameter sets.
        if (type == 1 || type == 5) {
            size_t codeStart = start - 3;
            if (codeStart > 0 && p[codeStart - 1] == 0)
                --codeStart;
            return accessUnit.substr(0, codeStart) + nal + accessUnit.substr(codeStart);
        }
    }
    return accessUnit + nal;
}

bool UserDataSei::Find(const char *accessUnit, size_t length, const char *uuid, std::string *text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(accessUnit);
    const std::vector<size_t> starts = NalStarts(p, length);
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t start = starts[k];
        // A NAL ends three bytes before the next start, so the leading zero of a four-byte code
        // stays inside the range that the bounds checks use.
        const size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : length;
        if (start + 2 > end || (p[start] & 0x1f) != kNalSei || p[start + 1] != kSeiUserDataUnregistered)
            continue;
        size_t pos = start + 2, size = 0;
        while (pos < end && p[pos] == 0xff)
            size += 255, ++pos;
        if (pos >= end)
            continue;
        size += p[pos++];
        // A size that runs past the NAL, as in a unit cut short, makes this message be skipped
        // rather than read.
        if (size < kUuidSize || pos + size > end || std::memcmp(p + pos, uuid, kUuidSize) != 0)
            continue;
        text->assign(reinterpret_cast<const char *>(p + pos + kUuidSize), size - kUuidSize);
        return true;
    }
    return false;
}

} // namespace streamfmt
