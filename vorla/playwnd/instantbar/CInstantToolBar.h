// The bar of an instant replay: play/pause, one frame back or forward, the
// position slider with the elapsed and whole time, save and leave. Each
// control becomes a request stamped with the window index; once a second the
// bar asks for the replay's status. The status request (type 8) is filled by
// its handler before the emission returns, so every connection on its way
// must be direct. GUI thread only.
#pragma once

#include "CVirtualSubBar.h"
#include "stInstantRequst.h"

#include <QWidget>

#include <memory>

class CSlider;
class QLabel;
class QTimer;
class QToolButton;

namespace Ui {
class CInstantToolBar;
}

class CInstantToolBar : public QWidget, public CVirtualSubBar {
    Q_OBJECT
public:
    explicit CInstantToolBar(QWidget *parent = nullptr);
    ~CInstantToolBar() override;

    void SetWndIndex(int index);
    void StartUpdateTimer();
    void ResetStatus();
    void UpdateStatus(const stInstantPlayInfo &info);
    void SeekToBegin();
    void SetPaused(bool paused);

    void ShowBar() override;
    void HideBar() override;

    bool IsPaused() const { return m_paused; }
    bool IsUpdateTimerActive() const;

signals:
    void SigInstantToolBtns(stInstantRequst &stRequst);

public slots:
    void slot_RequestUpdateStatus();
    void slot_SetInstantPos(int iPos);

private:
    void SendRequest(stInstantRequst &request);
    void Send(int type, float position = 0.0f);
    void OnPrevFrame();
    void OnNextFrame();
    void OnPause();
    void OnSave();
    void OnQuit();

    std::unique_ptr<Ui::CInstantToolBar> ui;
    QTimer *m_timer = nullptr;
    QLabel *m_passed = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_div = nullptr;
    CSlider *m_slider = nullptr;
    QToolButton *m_prevFrame = nullptr;
    QToolButton *m_nextFrame = nullptr;
    QToolButton *m_pause = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_quit = nullptr;
    bool m_frameMode = false;
    bool m_paused = false;
    int m_currentPos = 0;
    int m_wndIndex = -1;
};
