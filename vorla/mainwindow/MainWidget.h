// The main window's central widget: holds the play area (grid, then the tool
// bar of live view, or the time line and the playback tool bar). Full screen
// makes it a top-level window of its own; Escape, or the window system ending
// full screen, brings it back. Every way in or out (the bars' buttons,
// Escape, the window system) is told once through
// SigFullScreenChanged, so the bars' buttons follow what the screen shows.
// Under a window manager the way back first withdraws the full-screen window
// from the manager (CWmRelease) and puts it back once the manager has let go
// of it, within a second: a window the manager still holds, reparented into
// the main window, may be handed back to the desktop by the manager. Keys
// the area does not handle go on to the main window, also in full screen.
// GUI thread.
#pragma once

#include <QWidget>

#include <memory>

class CWmRelease;

class MainWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainWidget(QWidget *parent = nullptr);
    ~MainWidget() override;

    void EnterFullScreen();
    // Back into the main window (at once, or once a window manager has let
    // go of the full-screen window).
    void LeaveFullScreen();
    // Withdrawn from a window manager, not yet back in the main window.
    bool IsLeavingFullScreen() const { return m_leaving; }

signals:
    void SigFullScreenChanged(bool fullScreen);
    // A key pressed in full screen that the area leaves to the main window.
    void SigKeyForMainWindow(QKeyEvent *event);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void PutBack();
    void PutBackWhenReleased();
    void TellFullScreenState();

    bool m_toldFullScreen = false;
    bool m_leaving = false;
    quint64 m_leaveTurn = 0;
    std::unique_ptr<CWmRelease> m_wmRelease;
};
