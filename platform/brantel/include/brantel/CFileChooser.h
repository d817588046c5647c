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
// translation (platform/qttranslation); its list writes sizes and times as
// the programs do (CFileListModel). Qt sizes the list's columns and the
// places beside it once, by the dialog's font before its sheet applies and
// for a short US date: the chooser widens them to what they show whenever
// that or the room changes, so no text of theirs is cut. A folder it cannot
// read shows a line that says so where its list would stand empty. Modal.
// GUI thread.
#pragma once

#include "brantel/CBaseDialog.h"

#include <QList>
#include <QStringList>

class QFileDialog;
class QLabel;
class QTimer;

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
    // The line shown over the list of a folder it cannot read.
    static QString UnreadableFolderText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void WatchForFitting();
    // Each shown column of the list as wide as its header and cells, the
    // name's over the room the others leave; the places as wide as theirs.
    void FitList();
    void FitPlaces();
    // A line over each of the dialog's two list views, shown while the
    // folder they list cannot be read.
    void WatchForUnreadableFolders();
    void ShowWhetherReadable();

    QFileDialog *m_pFileDialog;
    QTimer *m_pFitTimer;
    QList<QLabel *> m_unreadableLines;
};

} // namespace Brantel
