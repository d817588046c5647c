/*
 * Runs file and folder choosers through one entry point, RunPathDialog. It calls the runner set
 * with SetPathDialogRunner when there is one, and Qt's static QFileDialog functions otherwise.
 * RunPathControlDialog builds a request for a file mode, adds the directory-only settings, and
 * normalises the result.
 */
#include "PathDialogs.h"

#include <QDir>

namespace Pellix {

namespace {

PathDialogRunner& Runner()
{
    static PathDialogRunner s_runner;
    return s_runner;
}

QStringList StandardDialog(const PathDialogRequest& r)
{
    QString path;
    switch (r.mode) {
    case QFileDialog::AnyFile:
        path = QFileDialog::getSaveFileName(r.parent, r.title, r.start, r.filter);
        break;
    case QFileDialog::ExistingFile:
        path = QFileDialog::getOpenFileName(r.parent, r.title, r.start, r.filter);
        break;
    case QFileDialog::Directory:
        path = QFileDialog::getExistingDirectory(r.parent, r.title, r.start, r.options);
        break;
    case QFileDialog::ExistingFiles:
        return QFileDialog::getOpenFileNames(r.parent, r.title, r.start, r.filter);
    default:
        return {};
    }
    // A null path gives an empty list, not a list holding one null string.
    return path.isNull() ? QStringList() : QStringList{path};
}

}  // namespace

QStringList RunPathDialog(const PathDialogRequest& request)
{
    return Runner() ? Runner()(request) : StandardDialog(request);
}

void SetPathDialogRunner(PathDialogRunner runner) { Runner() = std::move(runner); }

// title is written back: in Directory mode an empty title becomes directoryTitle for the caller
// too. Modes other than the four handled return an empty list without opening a dialog.
QStringList RunPathControlDialog(QFileDialog::FileMode mode, QWidget* parent, QString& title, const QString& start,
                                 const QString& filter, const QString& directoryTitle)
{
    PathDialogRequest request;
    request.mode = mode;
    request.parent = parent;
    request.start = start;
    request.filter = filter;
    switch (mode) {
    case QFileDialog::AnyFile:
    case QFileDialog::ExistingFile:
    case QFileDialog::ExistingFiles:
        break;
    case QFileDialog::Directory:
        if (title.isEmpty()) {
            title = directoryTitle;
        }
        request.filter.clear();
        request.options = QFileDialog::ShowDirsOnly;
        break;
    default:
        return {};
    }
    request.title = title;
    QStringList result = RunPathDialog(request);
    if (mode == QFileDialog::Directory) {
        if (result.isEmpty() || result.first().isNull()) {
            return {};
        }
        // Folders come back with forward slashes and a trailing slash, so C:\data becomes
        // C:/data/.
        QString folder = QDir::fromNativeSeparators(result.first());
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        return {folder};
    }
    // In the single-file modes a null first entry counts as no choice.
    if (mode != QFileDialog::ExistingFiles && !result.isEmpty() && result.first().isNull()) {
        return {};
    }
    return result;
}

}  // namespace Pellix
