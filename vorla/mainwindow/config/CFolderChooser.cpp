#include "CFolderChooser.h"

#include "brantel/CFileChooser.h"

#include <QDir>
#include <QFileInfo>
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
    // A folder not made yet: the nearest one above it that exists, which the
    // dialog can choose as it stands (it refuses a name that is not there).
    QString start = QDir::cleanPath(startFolder);
    while (!QDir(start).exists()) {
        const QString up = QFileInfo(start).path();
        if (up == start)
            break;
        start = up;
    }
    dialog->setDirectory(start);
    const QStringList chosen = chooser.Choose();
    return chosen.isEmpty() ? QString() : chosen.first();
}
