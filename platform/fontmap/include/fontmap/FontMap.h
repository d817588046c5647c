// The Windows font names that fonts and style sheets ask for, mapped to faces
// installed here.
//
// Without a mapping fontconfig chooses: a serif face for the Song names
// ("SimSun", "宋体"), and for the others a Latin face whose missing Chinese
// glyphs come from whatever font it finds first. InstallFontSubstitutions()
// points every name at the installed stand-ins (a Simplified Chinese sans
// first) with QFont::insertSubstitutions, so texts keep one sans face.
//
// Call on the GUI thread once a QGuiApplication exists; later calls do nothing.
#pragma once

#include <QStringList>

namespace fontmap {

// The names that are mapped ("Microsoft YaHei UI", "SimSun", "Segoe UI", ...).
const QStringList &MappedFamilies();

// The faces wanted in their place, best first, whether installed or not.
const QStringList &PreferredFaces();

// The installed faces among PreferredFaces(), in that order; the system's
// general font when none is installed.
QStringList InstalledStandIns();

// Maps each of MappedFamilies() to InstalledStandIns(); returns the faces used.
// Only the first call maps; later ones return the first answer.
QStringList InstallFontSubstitutions();

} // namespace fontmap
