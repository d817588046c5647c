// Qt's own texts in the suite's language.
//
// The programs translate their own texts, but what Qt itself shows stays in
// English without Qt's translation: the file dialogs ("Look in:", "File
// name:", "Save", "Cancel"), the standard buttons of message boxes and
// button boxes, the edit menu of a text field. InstallQtTranslation()
// installs Qt's "qtbase" translation for Simplified Chinese from Qt's
// translation folder (Debian: package qttranslations5-l10n) for the rest of
// the process. Install it before the program's own translation, which is
// then searched first.
//
// Call on the GUI thread once a QCoreApplication exists; later calls do
// nothing. The translator belongs to the application object.
#pragma once

#include <QString>

namespace qttranslation {

// "qtbase_zh_CN": Qt's own texts of the modules the suite uses.
QString TranslationName();

// The file that was installed, or empty when none could be loaded (no
// application object, or no translation where Qt keeps them). Only the
// first call with an application object installs; later ones return its
// answer.
QString InstallQtTranslation();

// Takes the translation off again, so that the next install call installs
// it anew (tests that leave the application as they found it).
void UninstallQtTranslation();

} // namespace qttranslation
