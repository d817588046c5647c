/*
 * Passes every non-repeated key press to the main window's handler, or to the test forwarder,
 * before normal delivery.
 */
#include "GlobalApplication.h"

#include "CMainWindow.h"

#include <QKeyEvent>

GlobalApplication::GlobalApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void GlobalApplication::SetMainWindow(CMainWindow *window)
{
    m_pMainWindow = window;
}

bool GlobalApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_pMainWindow && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        m_forward ? m_forward(event) : m_pMainWindow->OnGlobalKeyPress(event);
    return QApplication::notify(receiver, event);
}
