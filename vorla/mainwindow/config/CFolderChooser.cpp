#include "CFolderChooser.h"

#include "brantel/CFileChooser.h"

#include <QDir>
#include <QFileDialog>

QString CFolderChooser::ChooseFolder(QWidget *parent, const QString &title, const QString &startFolder)
{
    // In the program's dialog frame: its title shows and its texts read
    // under the program's dark sheets.
    Brantel::CFileChooser chooser(parent ? parent->window() : nullptr, title);
    QFileDialog *dialog = chooser.FileDialog();
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setViewMode(QFileDialog::Detail);
    // A folder not made yet: its parent, with its name proposed.
    if (QDir(startFolder).exists())
        dialog->setDirectory(startFolder);
    else
        dialog->selectFile(startFolder);
    const QStringList chosen = chooser.Choose();
    return chosen.isEmpty() ? QString() : chosen.first();
}
