#include "CWaitingMovie.h"

#include <QCoreApplication>
#include <QMovie>

namespace {
const char *const kWaitingGif = ":/image/image/cloud_waiting.gif";

// The movie lives as long as the application object; windows showing it.
QPointer<QMovie> g_movie;
int g_showing = 0;
} // namespace

QMovie *CWaitingMovie::Shared()
{
    if (!g_movie) {
        g_movie = new QMovie(QString::fromLatin1(kWaitingGif), QByteArray(), QCoreApplication::instance());
        // Frames kept once decoded: a restart reads nothing again.
        g_movie->setCacheMode(QMovie::CacheAll);
        g_showing = 0;
    }
    return g_movie;
}

CWaitingMovie::CWaitingMovie() : m_movie(Shared()) {}

CWaitingMovie::~CWaitingMovie()
{
    SetShown(false);
}

void CWaitingMovie::SetShown(bool shown)
{
    if (shown == m_bShown || !m_movie)
        return;
    m_bShown = shown;
    g_showing += shown ? 1 : -1;
    if (shown && g_showing == 1)
        m_movie->start();
    else if (!shown && g_showing == 0)
        m_movie->stop();
}
