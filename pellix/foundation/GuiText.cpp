#include "pellix/foundation/GuiText.h"
#include "pellix/foundation/CUiSingleton.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QTextCodec>

namespace Pellix {

namespace {
QTextCodec* g_guiCodec = QTextCodec::codecForLocale();

QLocale& GuiLocale()
{
    static QLocale s_locale = QLocale::system();
    return s_locale;
}
}  // namespace

void InitGuiTextCodec(QTextCodec* codec) { g_guiCodec = codec; }

QTextCodec* GetGuiTextCodec() { return g_guiCodec; }

void InitGuiLocale(const QLocale& locale) { GuiLocale() = locale; }

QLocale GetGuiLocale() { return GuiLocale(); }

namespace Detail {

namespace {
QMutex& PendingMutex()
{
    static QMutex s_mutex;
    return s_mutex;
}

QList<void (*)()>& PendingReleases()
{
    static QList<void (*)()> s_pending;
    return s_pending;
}

void RunPendingReleases()
{
    // Releasing may create other singletons; take the list first.
    QList<void (*)()> pending;
    {
        QMutexLocker lock(&PendingMutex());
        pending.swap(PendingReleases());
    }
    for (auto release : pending) {
        release();
    }
}
}  // namespace

void ReleaseWithApplication(void (*release)())
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;  // no application: the holder deletes it at exit
    }
    QMutexLocker lock(&PendingMutex());
    static QPointer<QCoreApplication> s_connectedTo;
    if (s_connectedTo != app) {
        s_connectedTo = app;
        // The receiver is the application, so the release runs on the GUI thread.
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &RunPendingReleases);
        qAddPostRoutine(&RunPendingReleases);
    }
    if (!PendingReleases().contains(release)) {
        PendingReleases().append(release);
    }
}

}  // namespace Detail
}  // namespace Pellix
