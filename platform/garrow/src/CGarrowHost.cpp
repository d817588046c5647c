#include "CGarrowHost.h"

#include "CGarrowTip.h"

#include <QGuiApplication>
#include <QScreen>

CGarrowHost::CGarrowHost() = default;

CGarrowHost::~CGarrowHost()
{
    if (m_shown)
        m_shown->Expire();
}

void CGarrowHost::SetTipPos(const QPoint &point)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hasTipPos = true;
    m_tipPos = point;
}

QPoint CGarrowHost::TipCentre() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_hasTipPos)
            return m_tipPos;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().center() : QPoint();
}

void CGarrowHost::Show(int kind, const QString &text, int milliseconds)
{
    if (m_shown)
        m_shown->Expire();
    m_shown = new CGarrowTip(kind, text, milliseconds);
    m_shown->ShowCentredAt(TipCentre());
}
