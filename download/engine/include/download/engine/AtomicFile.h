// Replaces a file's content all at once: the bytes go to a temporary file in
// the same folder, which is flushed to disk and then renamed over the target.
// A crash at any point leaves either the old or the new content, never a mix.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class AtomicFile {
public:
    // Writes data over path. mode applies to a new file; an existing file
    // keeps its mode unless forceMode is set. On failure the old file stays
    // as it was and error (when given) says why.
    static bool Write(const QString &path, const QByteArray &data, mode_t mode = 0644, bool forceMode = false,
                      QString *error = nullptr);

    // Flushes from, renames it over to and flushes the folder entry. False
    // (nothing renamed) when from cannot be flushed.
    static bool Replace(const QString &from, const QString &to, QString *error = nullptr);
};
