#include "streamfmt/OverlaySei.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace streamfmt {
namespace {

const char kUuid[] = "VorlaOverlayData"; // 16 bytes
constexpr size_t kUuidSize = 16;
constexpr unsigned char kNalSei = 6;
constexpr unsigned char kSeiUserDataUnregistered = 5;

std::string Text(const OverlayData &data)
{
    std::string text;
    char box[96];
    auto add = [&](char kind, const OverlayBox &b) {
        std::snprintf(box, sizeof box, "%c %.4f %.4f %.4f %.4f;", kind, b.left, b.top, b.right, b.bottom);
        text += box;
    };
    for (const OverlayBox &b : data.targets)
        add('I', b);
    for (const OverlayBox &b : data.motion)
        add('M', b);
    return text;
}

bool ParseText(const std::string &text, OverlayData *data)
{
    std::istringstream in(text);
    std::string item;
    OverlayData out;
    while (std::getline(in, item, ';')) {
        if (item.empty())
            continue;
        char kind = 0;
        OverlayBox b;
        if (std::sscanf(item.c_str(), "%c %f %f %f %f", &kind, &b.left, &b.top, &b.right, &b.bottom) != 5)
            return false;
        if (kind == 'I')
            out.targets.push_back(b);
        else if (kind == 'M')
            out.motion.push_back(b);
    }
    *data = out;
    return true;
}

// Start of each NAL (after its start code) in an Annex-B buffer.
std::vector<size_t> NalStarts(const unsigned char *p, size_t n)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= n; ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    return starts;
}

} // namespace

std::string OverlaySei::MakeNal(const OverlayData &data)
{
    const std::string text = Text(data);
    std::string nal("\0\0\0\1", 4);
    nal += char(kNalSei);
    nal += char(kSeiUserDataUnregistered);
    size_t size = kUuidSize + text.size();
    for (; size >= 255; size -= 255)
        nal += char(0xff);
    nal += char(size);
    nal.append(kUuid, kUuidSize);
    nal += text;
    nal += char(0x80); // rbsp trailing bits
    return nal;
}

std::string OverlaySei::Insert(const std::string &accessUnit, const OverlayData &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(accessUnit.data());
    for (size_t start : NalStarts(p, accessUnit.size())) {
        const int type = p[start] & 0x1f;
        if (type == 1 || type == 5) {
            size_t codeStart = start - 3;
            if (codeStart > 0 && p[codeStart - 1] == 0)
                --codeStart;
            return accessUnit.substr(0, codeStart) + MakeNal(data) + accessUnit.substr(codeStart);
        }
    }
    return accessUnit + MakeNal(data);
}

bool OverlaySei::Find(const char *accessUnit, size_t length, OverlayData *data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(accessUnit);
    const std::vector<size_t> starts = NalStarts(p, length);
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t start = starts[k];
        const size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : length;
        if (start + 2 > end || (p[start] & 0x1f) != kNalSei || p[start + 1] != kSeiUserDataUnregistered)
            continue;
        size_t pos = start + 2, size = 0;
        while (pos < end && p[pos] == 0xff)
            size += 255, ++pos;
        if (pos >= end)
            continue;
        size += p[pos++];
        if (size < kUuidSize || pos + size > end || std::memcmp(p + pos, kUuid, kUuidSize) != 0)
            continue;
        const std::string text(reinterpret_cast<const char *>(p + pos + kUuidSize), size - kUuidSize);
        return ParseText(text, data);
    }
    return false;
}

} // namespace streamfmt
