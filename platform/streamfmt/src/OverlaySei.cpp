#include "streamfmt/OverlaySei.h"

#include "streamfmt/UserDataSei.h"

#include <cstdio>
#include <sstream>

namespace streamfmt {
namespace {

const char kUuid[] = "VorlaOverlayData"; // 16 bytes

std::string Text(const OverlayData &data)
{
    std::string text;
    char box[96];
    auto add = [&](char kind, const OverlayBox &b) {
        // Four decimals per edge give items like "I 0.1000 0.2000 0.5000 0.6000;", well within the
        // 96-byte buffer for coordinates of ordinary size.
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
        // One malformed item fails the whole parse and leaves data untouched; items of an unknown
        // kind are parsed but dropped.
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

} // namespace

std::string OverlaySei::MakeNal(const OverlayData &data)
{
    return UserDataSei::MakeNal(kUuid, Text(data));
}

std::string OverlaySei::Insert(const std::string &accessUnit, const OverlayData &data)
{
    return UserDataSei::Insert(accessUnit, MakeNal(data));
}

bool OverlaySei::Find(const char *accessUnit, size_t length, OverlayData *data)
{
    std::string text;
    // Returns false both when no message with this identifier exists and when its text does not
    // parse.
    return UserDataSei::Find(accessUnit, length, kUuid, &text) && ParseText(text, data);
}

} // namespace streamfmt
