/*
 * Shows a file selected in its folder. MakeRequest turns a path into a cleaned absolute path plus
 * file and folder URLs. ShowInFolder hands that request to the handler set with SetHandler, kept
 * in a mutex-guarded static, or when none is set to ShowWithDesktop. ShowWithDesktop asks the
 * session bus FileManager1 service and falls back to opening the folder.
 */
#include "pellix/dialogs/CFileLocator.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#ifdef PELLIX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace Pellix {

namespace {
QMutex g_handlerMutex;
CFileLocator::Handler& CurrentHandler()
{
    static CFileLocator::Handler s_handler;
    return s_handler;
}
}  // namespace

// An empty path gives a request with empty fields, which ShowInFolder treats as nothing to do.
// Example: "rec//a/../b.mp4" with working directory /home/u becomes /home/u/rec/b.mp4 in folder
// /home/u/rec.
CFileLocator::struRequest CFileLocator::MakeRequest(const QString& path)
{
    struRequest request;
    if (path.isEmpty()) {
        return request;
    }
    // cleanPath also folds doubled separators; the name itself (spaces,
    // quotes, anything) only ever travels inside a URL, never a command line.
    request.strFilePath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    request.itemUrl = QUrl::fromLocalFile(request.strFilePath);
    request.folderUrl = QUrl::fromLocalFile(QFileInfo(request.strFilePath).absolutePath());
    return request;
}

void CFileLocator::ShowInFolder(const QString& path)
{
    const struRequest request = MakeRequest(path);
    if (request.strFilePath.isEmpty()) {
        return;
    }
    // The handler is copied under the lock and called after the lock is released. A handler that
    // calls SetHandler therefore does not block on the mutex.
    Handler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = CurrentHandler();
    }
    if (handler) {
        handler(request);
    } else {
        ShowWithDesktop(request);
    }
}

CFileLocator::Handler CFileLocator::SetHandler(Handler handler)
{
    QMutexLocker lock(&g_handlerMutex);
    // Returns the handler it replaced, so the caller can restore it later.
    Handler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

void CFileLocator::ShowWithDesktop(const struRequest& request)
{
    const QUrl folder = request.folderUrl;
#ifdef PELLIX_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{request.itemUrl.toString(QUrl::FullyEncoded)} << QString();
        // Asynchronous: a slow or absent file manager must not freeze the GUI.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        // folder is captured by value because the reply arrives after this call has returned. On
        // an error reply or after the 5000 ms timeout, the folder is opened instead. The
        // unparented watcher deletes itself here.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* w) {
            if (w->isError()) {
                QDesktopServices::openUrl(folder);
            }
            w->deleteLater();
        });
        return;
    }
#endif
    QDesktopServices::openUrl(folder);
}

}  // namespace Pellix
