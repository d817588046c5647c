// "Run at start-up" on Linux: a freedesktop autostart entry,
// "$XDG_CONFIG_HOME/autostart/Downloader.desktop" (~/.config/autostart when
// the variable is unset), that starts the program when the user logs in.
// Thread contract: GUI thread (plain file work).
#pragma once

#include <QString>

class CAutoStart {
public:
    static QString EntryPath();
    // Writes the entry starting `program` (on) or removes it (off); false
    // when the file could not be written or removed.
    static bool Apply(bool on, const QString &program);
    // True when the entry is there.
    static bool IsOn();
    // The entry's text for `program`; empty for a path no entry can hold.
    static QByteArray EntryText(const QString &program);
};
