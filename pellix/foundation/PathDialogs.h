#pragma once

// Internal to the toolkit: the path controls run their dialogs through here.

#include <QFileDialog>
#include <QStringList>

#include <functional>

namespace Pellix {

// One request for a file or folder dialog of the path controls.
struct PathDialogRequest {
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    QWidget* parent = nullptr;
    QString title;
    QString start;
    QString filter;
    QFileDialog::Options options;
};

// Runs the standard dialog of the request's mode; the chosen paths as the dialog
// gives them, empty when cancelled (or for a mode without a dialog).
using PathDialogRunner = std::function<QStringList(const PathDialogRequest&)>;

QStringList RunPathDialog(const PathDialogRequest& request);
// Replaces the dialogs (tests); an empty runner restores the standard ones.
void SetPathDialogRunner(PathDialogRunner runner);

// What a path control shows for the dialog's result: a chosen folder with forward
// slashes and one trailing slash, files as they came. An empty title becomes
// directoryTitle for the folder dialog.
QStringList RunPathControlDialog(QFileDialog::FileMode mode, QWidget* parent, QString& title, const QString& start,
                                 const QString& filter, const QString& directoryTitle);

}  // namespace Pellix
