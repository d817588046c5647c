// The skin loader: registers a binary resource package (built with
// "rcc -binary") and hands back the style sheet stored in it at
// kSkinStyleSheetPath. Images of the package are then found at their
// resource paths. GUI thread.
#pragma once

#include <QString>

namespace Brantel {

// Where a skin package keeps its style sheet.
inline const char kSkinStyleSheetPath[] = ":/skin/style.qss";

// Registers the package at `path` and puts its style sheet into `styleSheet`
// (appended to what it holds when `append` is set, else replacing it).
// False, with an empty style sheet, when the file is missing or not a package;
// a package without a style sheet registers and gives an empty text.
bool InitResource(const QString &path, QString &styleSheet, bool append);

} // namespace Brantel
