// The programs that load the toolkit get Qt's own texts (its file dialogs,
// such as the snapshot dialog's "Save as", and standard buttons) in Chinese
// without a call of their own: once, as soon as their application object
// exists. A program that installs it itself installs it only once.
#include "qttranslation/QtTranslation.h"

#include <QCoreApplication>

namespace {

void TranslateQtTexts() { qttranslation::InstallQtTranslation(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(TranslateQtTexts)
