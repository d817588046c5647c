#include "LeavingTip.h"

#include "garrow/GarrowInterface.h"

#include <QGuiApplication>
#include <QScreen>

namespace downloader {

QString LeavingTipText(CDownloaderInstance::Start start)
{
    switch (start) {
    case CDownloaderInstance::Start::NoLock:
        return QStringLiteral("下载器无法确认只运行一个（状态文件夹不可用），已退出");
    case CDownloaderInstance::Start::NoAnswer:
        return QStringLiteral("下载器已在运行，但没有响应，请稍后再试");
    case CDownloaderInstance::Start::Own:
    case CDownloaderInstance::Start::Raised:
        break;
    }
    return QString();
}

void ShowLeavingTip(CDownloaderInstance::Start start)
{
    const QString text = LeavingTipText(start);
    if (text.isEmpty())
        return;
    // Kept to the end of the process: the tip shows until the start leaves.
    static GarrowInterface *tip = GarrowInterface::GetGarrowInterface();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Centred on the corner, the tip is pushed inside the work area, its
        // margin from the edges kept.
        const QRect area = screen->availableGeometry();
        tip->SetTipPos(area.right(), area.bottom());
    }
    tip->ShowTip(GarrowInterface::kTipFailure, "", "", text.toUtf8().constData(), kLeavingTipMs);
}

} // namespace downloader
