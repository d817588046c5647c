// The save dialog of instant replay's "save as" request; the one widget the
// engine opens, kept apart so the rest of the engine stays free of widgets.
#include "brantel/CFileChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QWidget>

// Over the window that shows the replayed channel (the main window, or the
// play area on its own while it is full screen), in the program's dialog
// frame, starting at the proposed file.
QString ChooseInstantSavePath(WId surface, const QString &caption, const QString &proposed, const QString &filter)
{
    QWidget *shown = surface ? QWidget::find(surface) : nullptr;
    QWidget *parent = shown ? shown->window() : QApplication::activeWindow();
    Brantel::CFileChooser chooser(parent, caption);
    QFileDialog *dialog = chooser.FileDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(filter);
    dialog->setDirectory(QFileInfo(proposed).absolutePath());
    dialog->selectFile(QFileInfo(proposed).fileName());
    const QStringList chosen = chooser.Choose();
    return chosen.isEmpty() ? QString() : chosen.first();
}
