// Counts the pictures of a written MP4 file, so that a download is called
// finished only when its file holds every picture it was given.
#pragma once

#include <QString>

#include <cstdint>

class Mp4Pictures {
public:
    // Pictures of the file's first video stream; -1 when the file cannot be
    // read as MP4 or has no video.
    static int64_t Count(const QString &path);
};
