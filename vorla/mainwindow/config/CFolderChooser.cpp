#include "CFolderChooser.h"

#include "brantel/CFileChooser.h"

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
    dialog->setDirectory(startFolder);
    const QStringList chosen = chooser.Choose();
    return chosen.isEmpty() ? QString() : chosen.first();
}
