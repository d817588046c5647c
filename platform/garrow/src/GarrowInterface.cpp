/*
 * Exposes the tip interface to callers on any thread. Each GarrowInterface owns a private
 * CGarrowHost, made lazily under a mutex once a QApplication exists and moved to the application's
 * thread. ShowTip joins up to three texts into one, logs it masked on a single line, then hands it
 * to the host: directly when called on the host's thread, by a queued call otherwise. Destruction
 * deletes the host at once on its own thread, or schedules its deletion there from any other
 * thread.
 */
#include "garrow/GarrowInterface.h"

#include "CGarrowHost.h"

#include "tressic/Tressic.h"

#include <QApplication>
#include <QStringList>
#include <QThread>

#include <string>

struct GarrowInterface::Private {
    std::mutex mutex;
    CGarrowHost *host = nullptr; // made once a QApplication exists; guarded by mutex

    // The host on the GUI thread, made on first need.
    CGarrowHost *Host()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With no application object, or only a non-widget one, no host is made; SetTipPos and
        // ShowTip then skip the host, though ShowTip still logs.
        if (!host && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            host = new CGarrowHost;
            host->moveToThread(QCoreApplication::instance()->thread());
        }
        return host;
    }
};

namespace {

QString JoinTexts(const char *text1, const char *text2, const char *message)
{
    QStringList lines;
    // Null and empty texts are dropped, so ("Title", nullptr, "message") becomes "Title\nmessage"
    // with no blank line between.
    for (const char *text : {text1, text2, message}) {
        if (text && *text)
            lines << QString::fromUtf8(text);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

GarrowInterface::GarrowInterface() : d(new Private) {}

GarrowInterface::~GarrowInterface()
{
    CGarrowHost *host = d->host;
    if (!host)
        return;
    if (QThread::currentThread() == host->thread())
        delete host;
    else
        host->deleteLater();
}

GarrowInterface *GarrowInterface::GetGarrowInterface()
{
    auto *tip = new GarrowInterface;
    tip->d->Host();
    return tip;
}

void GarrowInterface::DestroyGarrowInterface(GarrowInterface *tip)
{
    delete tip;
}

void GarrowInterface::SetTipPos(int x, int y)
{
    if (CGarrowHost *host = d->Host())
        host->SetTipPos(QPoint(x, y));
}

void GarrowInterface::SetTipWindow(QWidget *window, int raise)
{
    CGarrowHost::SetTipWindow(window, raise);
}

void GarrowInterface::ShowTip(int kind, const char *text1, const char *text2, const char *message, int milliseconds)
{
    const QString text = JoinTexts(text1, text2, message);
    // One log line a tip: its line breaks are written as "\n".
    const std::string logged =
        tressic::MaskSecrets(QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString());
    TressicLog(TRESSIC_INFO, "Garrow", "ShowTip kind=%d time=%dms text=%s", kind, milliseconds, logged.c_str());

    CGarrowHost *host = d->Host();
    if (!host)
        return;
    if (QThread::currentThread() == host->thread())
        host->Show(kind, text, milliseconds);
    else
        QMetaObject::invokeMethod(
            host, [host, kind, text, milliseconds] { host->Show(kind, text, milliseconds); }, Qt::QueuedConnection);
}
