// Small free functions of the main window: a task identifier, a digit test,
// the first second of a day, the texts of stream failures, and the reading
// of engine messages.
//
// Thread contract: none (no shared state).
#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <string>

// A new random identifier: 32 lower-case hexadecimal digits.
std::string CreateUuidString();

// True when every character is an ASCII digit; an empty text counts as
// digits.
bool IsDigitString(const QString &text);

// One second after the local midnight that begins t's day.
time_t GetDayFirstSecond(time_t t);

// The tip of a stream refused for too many viewers ("UE101" exactly);
// empty for any other code.
QString GetStreamLimitTip(const char *code);

// The tip of a failed stream: a prefix by code, then "(message:code)".
QString GetStreamErrorTip(int code, const QByteArray &message);

namespace mainwnd {

// The engine's resolution message: width in the low 16 bits of wParam,
// height in the high 16 bits, each a signed 16-bit value.
struct Resolution {
    int width = 0;
    int height = 0;
};
Resolution ResolutionFromWParam(long wParam);

// A saved file's path split at its last "/": the folder without that "/"
// and the bare name. A path without "/" is both folder and name.
struct SplitPath {
    QString folder;
    QString fileName;
};
SplitPath SplitSavedPath(const QString &path);

} // namespace mainwnd
