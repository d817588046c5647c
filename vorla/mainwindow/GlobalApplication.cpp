#include "GlobalApplication.h"

#include "CMainWindow.h"

#include <QKeyEvent>

GlobalApplication::GlobalApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GlobalApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_pMainWindow && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        m_pMainWindow->OnGlobalKeyPress(event);
    return QApplication::notify(receiver, event);
}
