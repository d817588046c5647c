// The main window's central widget: holds the play area (grid, then the tool
// bar of live view, or the time line and the playback tool bar). Full screen
// makes it a top-level window of its own; Escape, or the window system ending
// full screen, brings it back. Every way in or out (the bars' buttons,
// Escape, the window system) is told once through
// SigFullScreenChanged, so the bars' buttons follow what the screen shows.
// GUI thread.
#pragma once

#include <QWidget>

class MainWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainWidget(QWidget *parent = nullptr);

    void EnterFullScreen();
    // Back into the main window.
    void LeaveFullScreen();

signals:
    void SigFullScreenChanged(bool fullScreen);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void TellFullScreenState();

    bool m_toldFullScreen = false;
};
