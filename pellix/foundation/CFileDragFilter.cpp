/*
 * Event filter that lets a watched widget accept drags carrying local files and reports the
 * dropped paths through SignalDragFileList.
 */
#include "pellix/foundation/CFileDragFilter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace Pellix {

// Collects local file paths from the URLs; URLs with no local file, and null mime data, add
// nothing.
QStringList GetDragFiles(const QMimeData* mimeData)
{
    QStringList files;
    if (!mimeData) {
        return files;
    }
    for (const QUrl& url : mimeData->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty()) {
            files.append(path);
        }
    }
    return files;
}

CFileDragFilter::CFileDragFilter(QObject* parent) : QObject(parent) {}

CFileDragFilter::~CFileDragFilter() = default;

bool CFileDragFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // A drag enter without any local file falls through to the base filter, so it is not
        // accepted here.
        if (!GetDragFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = GetDragFiles(drop->mimeData());
        // Every drop is accepted and signalled, even when the file list is empty.
        drop->acceptProposedAction();
        emit SignalDragFileList(files);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace Pellix
