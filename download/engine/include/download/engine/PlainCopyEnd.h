// The time of the last packet of a plain copy (our container), read from the
// end of the file: the poll asks for it twice a second while the copy grows
// to gigabytes, so it never reads the file from its start.
#pragma once

#include <QString>

#include <cstdint>

class PlainCopyEnd {
public:
    // Seconds since 1970 of the last whole packet; -1 when the file cannot
    // be read or holds no packet.
    static int64_t Seconds(const QString &path);
    // The same in milliseconds: the timestamp of the last whole picture.
    static int64_t Milliseconds(const QString &path);
};
