// Qt's file dialog in the library's dialog frame, for saving a file or
// choosing a folder.
//
// Qt's own dialog is a window of its own: without a window manager it shows
// no title, and under a program's sheet that gives every widget white text it
// reads white on Qt's light grey. Here it is the widget form of QFileDialog
// (never the desktop's native dialog, so the program's translation and look
// apply) inside a CBaseDialog, whose title bar carries the title, with a
// sheet of its own, which wins over its parents' and the program's sheets,
// giving its labels, fields, lists and buttons readable colours. Its texts
// are Qt's: a program shows them in Chinese once it installed Qt's
// translation (platform/qttranslation). Modal. GUI thread.
#pragma once

#include "brantel/CBaseDialog.h"

#include <QStringList>

class QFileDialog;

namespace Brantel {

class CFileChooser : public CBaseDialog {
    Q_OBJECT
public:
    CFileChooser(QWidget *parent, const QString &title);

    // Set it up (mode, folder, name, filters) before Choose().
    QFileDialog *FileDialog() const { return m_pFileDialog; }

    // Runs modally; the chosen paths, empty when cancelled or closed.
    QStringList Choose();

    // The sheet the chooser sets on itself.
    static QString StyleSheet();

private:
    QFileDialog *m_pFileDialog;
};

} // namespace Brantel
