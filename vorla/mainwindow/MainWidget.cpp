#include "MainWidget.h"

#include "wmrelease/CWmRelease.h"

#include "tressic/Tressic.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {
const char *kModule = "CVorla";
} // namespace

MainWidget::MainWidget(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    show();
}

MainWidget::~MainWidget() = default;

void MainWidget::EnterFullScreen()
{
    if (m_leaving)
        return;
    // The screen the main window is on; without a window manager nobody
    // else sizes a full-screen window to it.
    const QWindow *shown = window()->windowHandle();
    const QScreen *screen = shown && shown->screen() ? shown->screen() : QGuiApplication::primaryScreen();
    setWindowFlags(Qt::Window);
    if (screen)
        setGeometry(screen->geometry());
    showFullScreen();
    // Escape and Space right away, without a click into it first: the keys
    // go to the area itself, not to whichever button of it Qt would focus
    // first (Space would press that button).
    setFocus(Qt::ActiveWindowFocusReason);
    activateWindow();
    TellFullScreenState();
}

void MainWidget::LeaveFullScreen()
{
    if (m_leaving)
        return;
    if (isWindow()) {
        if (!m_wmRelease)
            m_wmRelease = std::make_unique<CWmRelease>();
        const auto wid = static_cast<uint32_t>(winId());
        if (m_wmRelease->Check(wid) == CWmRelease::EState::Managed) {
            m_leaving = true;
            hide();
            m_wmRelease->Withdraw(wid);
            PutBackWhenReleased();
            return;
        }
    }
    PutBack();
}

void MainWidget::PutBackWhenReleased()
{
    const quint64 turn = ++m_leaveTurn;
    m_wmRelease->AwaitRelease(
        static_cast<uint32_t>(winId()), this, [this, turn] { return turn == m_leaveTurn && m_leaving; },
        [this](CWmRelease::EState state) {
            // Still held past the bound: put back all the same, so the area
            // is not left hidden.
            if (state == CWmRelease::EState::Managed)
                TRESSIC_LOGF(TRESSIC_WARN, kModule, "full screen: still held by the window manager after %d ms",
                             CWmRelease::kReleaseWaitMs);
            m_leaving = false;
            PutBack();
        });
}

void MainWidget::PutBack()
{
    setWindowFlags(Qt::SubWindow);
    showNormal();
    TellFullScreenState();
}

void MainWidget::TellFullScreenState()
{
    const bool fullScreen = isFullScreen() && !m_leaving;
    if (fullScreen == m_toldFullScreen)
        return;
    m_toldFullScreen = fullScreen;
    emit SigFullScreenChanged(fullScreen);
}

void MainWidget::changeEvent(QEvent *event)
{
    // A window manager may end full screen on its own: the area goes back
    // into the main window, as Escape takes it (after this event: its flags
    // change there).
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (isWindow() && (change->oldState() & Qt::WindowFullScreen) &&
            !(windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized)))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isWindow() && !isFullScreen())
                        LeaveFullScreen();
                },
                Qt::QueuedConnection);
        TellFullScreenState();
    }
    QWidget::changeEvent(event);
}

void MainWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        LeaveFullScreen();
        return;
    }
    // Inside the main window an ignored key goes on to it; a window of its
    // own (full screen) is where keys stop, so they are handed over.
    if (isWindow())
        emit SigKeyForMainWindow(event);
    else
        event->ignore();
}

void MainWidget::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

void MainWidget::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
