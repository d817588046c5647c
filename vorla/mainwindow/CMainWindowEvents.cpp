// The main window's event overrides, the application-wide key forwarding and
// the free-standing dialogs that follow the window's visibility.
#include "CMainWindow.h"

#include "DownloadTimeCheck.h"
#include "MainWidget.h"
#include "PreviewManager.h"
#include "CMultiPlayWndManger.h"
#include "brantel/CDialogWithBottom.h"
#include "tressic/Tressic.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

namespace {
const char *kModule = "CVorla";
} // namespace

bool CMainWindow::event(QEvent *e)
{
    if (!m_pEventTimer)
        m_pEventTimer = new QTimer();
    switch (e->type()) {
    case QEvent::Enter:
        // Not under the full-screen play area: the pointer crosses the main
        // window as the area leaves it, and the keys stay with the area.
        if (!IsPlayAreaFullScreen()) {
            raise();
            activateWindow();
        }
        break;
    case QEvent::Hide:
        // Minimising hides the window too; that only hides the dialog.
        if (m_pDateRangeDlg && !(windowState() & Qt::WindowMinimized)) {
            m_pDateRangeDlg->close();
            // Its content goes with it; both guarded pointers read null now.
            delete m_pDateRangeDlg.data();
        }
        raise();
        activateWindow();
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

void CMainWindow::mousePressEvent(QMouseEvent *) {}

void CMainWindow::wheelEvent(QWheelEvent *e)
{
    e->ignore();
}

void CMainWindow::showEvent(QShowEvent *e)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(e);
}

void CMainWindow::resizeEvent(QResizeEvent *e)
{
    setAutoFillBackground(true);
    QMainWindow::resizeEvent(e);
}

void CMainWindow::keyPressEvent(QKeyEvent *e)
{
    TRESSIC_LOGF(TRESSIC_DEBUG, kModule, "CMainWindow keyPressEvent");
    if (e->key() == Qt::Key_Space && m_ePlayMode == 1)
        TogglePlayPauseOfSelected();
    // Escape ends full screen wherever in the program the keyboard focus
    // is, as the area's other keys act from here too.
    if (e->key() == Qt::Key_Escape && IsPlayAreaFullScreen())
        m_pMainWidget->LeaveFullScreen();
}

bool CMainWindow::IsPlayAreaFullScreen() const
{
    return m_pMainWidget && m_pMainWidget->isWindow() && m_pMainWidget->isFullScreen() &&
           !m_pMainWidget->IsLeavingFullScreen();
}

void CMainWindow::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::WindowStateChange && m_pDateRangeDlg) {
        const Qt::WindowStates state = windowState();
        if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen || state == Qt::WindowActive ||
            state == Qt::WindowNoState) {
            // Only a dialog the user left open comes back.
            SetDateRangeDlgVisible(true);
        } else if (state == Qt::WindowMinimized) {
            m_pDateRangeDlg->hide();
        }
    }
    QMainWindow::changeEvent(e);
}

void CMainWindow::OnGlobalKeyPress(QEvent *event)
{
    if (event && event->type() == QEvent::KeyPress && m_previewManger)
        m_previewManger->OnKeyPress(static_cast<QKeyEvent *>(event), SelectedWnd(), int(m_tSeekTime), 0);
}

void CMainWindow::SetPopupsVisible(bool visible)
{
    SetDateRangeDlgVisible(visible);
    SetConfigDlgVisible(visible);
}

void CMainWindow::SetDateRangeDlgVisible(bool visible)
{
    if (!m_pDateRangeDlg || !m_bDateRangeDlgShow)
        return;
    if (visible && m_pDateRangeDlg->isHidden()) {
        if (m_pDownloadTimeCheck)
            m_pDownloadTimeCheck->AdjustStartTime();
        m_pDateRangeDlg->show();
    } else if (!visible && !m_pDateRangeDlg->isHidden()) {
        m_pDateRangeDlg->hide();
    }
}

void CMainWindow::SetConfigDlgVisible(bool visible)
{
    if (!m_pConfigDlg || !m_bConfigDlgShow)
        return;
    if (visible && m_pConfigDlg->isHidden())
        m_pConfigDlg->show();
    else if (!visible && !m_pConfigDlg->isHidden())
        m_pConfigDlg->hide();
}

int CMainWindow::SelectedWnd() const
{
    return m_mulitPlayWnd ? m_mulitPlayWnd->GetSelWndIndex() : 0;
}
