// One command queued to a worker: a data block, a start or a stop.
#pragma once

#include <string>
#include <vector>

namespace ferrow {

struct TransCommand {
    enum Kind { Data = 0, Start = 1, Stop = 2 };

    int dataType = 0;
    std::vector<char> data; // the data block; a start carries the stream header
    int kind = Data;
    std::string path;
    bool toFile = false;
    bool watermark = false;
    unsigned int targetType = 5;
    char key[128] = {};
    int keyLength = 0;
    std::string watermarkText;
    unsigned int width = 0;
    unsigned int height = 0;
};

} // namespace ferrow
