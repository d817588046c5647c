#include "CGarrowHost.h"

#include "CGarrowTip.h"
#include "screenplace/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The program's window and how far above its centre tips stand; GUI thread.
struct TipWindow {
    QPointer<QWidget> window;
    int raise = 0;
};

TipWindow &ProgramWindow()
{
    static TipWindow tipWindow;
    return tipWindow;
}

} // namespace

CGarrowHost::CGarrowHost() = default;

CGarrowHost::~CGarrowHost()
{
    if (m_shown)
        m_shown->Expire();
}

void CGarrowHost::SetTipWindow(QWidget *window, int raise)
{
    ProgramWindow() = TipWindow{window, raise};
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
    const TipWindow &program = ProgramWindow();
    if (program.window && program.window->isVisible())
        return screenplace::WindowCentre(*program.window) - QPoint(0, program.raise);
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
