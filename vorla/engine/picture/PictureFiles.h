// Picture and name helpers shared by the engine and the windows. Each runs in
// the caller's thread and keeps no state.
#pragma once

#include <QFont>
#include <QString>

// The text without the characters a file name may not hold.
QString GetValidFileName(QString text);

// Writes length bytes to path (truncating). True only when every byte was
// written and the file was closed cleanly; false with no data.
bool SavePicture2File(const QString &path, const char *data, int length);

// Stamps text diagonally over the picture at path and saves it there again as
// JPEG. The masked picture is written beside the original and renamed over
// it, so a failing save keeps the original.
void addMaskByPath(const QString &path, const QString &text);

// The text, or the text elided at the right when it is not narrower than width.
QString GetElidedText(const QFont &font, const QString &text, int width);
