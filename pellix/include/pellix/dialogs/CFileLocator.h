#pragma once

#include "pellix/PellixExport.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace Pellix {

// Shows a file in the desktop's file manager, selected, without any command
// line: the freedesktop FileManager1.ShowItems call on the session bus, and the
// file's folder through the desktop's URL handler when no file manager answers.
class PELLIX_EXPORT CFileLocator {
public:
    struct struRequest {
        QString strFilePath;  // absolute, cleaned
        QUrl itemUrl;         // file URL of the item to select
        QUrl folderUrl;       // file URL of its folder (the fallback)
    };
    using Handler = std::function<void(const struRequest&)>;

    static struRequest MakeRequest(const QString& path);
    // Builds the request for `path` and hands it to the current handler.
    // An empty path does nothing.
    static void ShowInFolder(const QString& path);

    // Replaces the handler (an empty one restores the desktop handler);
    // returns the previous one. Lets tests see the request without launching
    // anything.
    static Handler SetHandler(Handler handler);

    // The desktop handler: session bus first, folder URL as the fallback.
    static void ShowWithDesktop(const struRequest& request);
};

}  // namespace Pellix
