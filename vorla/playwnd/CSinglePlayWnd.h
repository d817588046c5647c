// One cell of the play-window grid: two video surfaces on a stacked widget
// (page 0 live view and playback, page 1 instant replay and the fisheye
// view), a top bar with the voice icon, channel name or recording indicator,
// status text and close button, the sub tool bar or the instant-replay bar
// along the bottom, the talk strip, a waiting animation and a frame that
// turns yellow when selected. The instant-replay bar and the talk strip are
// made on first use: a grid holds up to 25 windows, and most never show them. It decides nothing about playing: it reports
// gestures and tool clicks with its index. GUI thread only.
#pragma once

#include "EngineTypes.h"
#include "SINGLEMOUSEEVENT.h"
#include "stFisheyeParam.h"
#include "stInstantRequst.h"
#include "stLocationPos.h"
#include "stPointFrame.h"
#include "stVideoParam.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <map>
#include <string>

class CInstantToolBar;
class CPlayWidget;
class CSubToolBar;
class QLabel;
class QMovie;
class CWaitingMovie;
class QPushButton;
class QStackedWidget;
class QTimer;
class TalkTipWid;

class CSinglePlayWnd : public QWidget {
    Q_OBJECT
public:
    CSinglePlayWnd(QWidget *parent, int nWndIndex);
    ~CSinglePlayWnd() override;

    void SetDisplayRatio(int kind, int width, int height);
    void SetSelected(bool selected);
    void SetVideoUpdatesEnabled(bool enabled);
    HWND GetVideoHwnd();
    HWND GetFishHwnd();
    void ShowTopBar(bool show, qint64 timeout);
    // Both bars, the top one for `timeout` ms, once the video surface shows
    // its first picture (at once if it does; after a short wait without one).
    // Any other change of the bars first shows them; a clear drops them.
    void ShowBarsWithPicture(qint64 timeout);
    void SetTopBarOnHover(bool onHover);
    void ShowBottomBar(bool show);
    void ShowTalkStrip(bool show);
    void SetTalkState(int mode, int state);
    bool IsTalkStripShown() const;
    // The video surface shows a picture of the port playing in it.
    bool ShowsPicture() const;
    void SetTalkChecked(bool checked);
    void SetToolMode(int mode);
    void SetQualityList(std::map<int, QString> levels);
    void SetQualityText(int level);
    void ShowQualityPopup();
    void ToggleVideoParamPopup();
    void ShowVideoParam(stVideoParam param);
    void SetVolumeState(bool soundOn, int volume);
    // Showing also takes the bars and the playing title away: the window
    // then shows a failed play as it shows a refused start.
    void ShowErrorPanel(bool show, int errorCode);
    void SetShowText(const QString &text, bool playing);
    void SetMouseMode(int mode, bool flag = false);
    int GetMouseMode() const;
    void HandleInstantState(int code, const stInstantPlayInfo &info, int choice);
    void SetRecordState(bool recording);
    int64_t GetRecordSeconds() const;
    void SetTitle(const QString &name, const QString &status);
    void SetSurfaceKind(int kind, bool refreshBar);
    void SetFisheyeMode(bool on);
    void SetHandCursor(bool hand);
    void ShowWaiting(bool show);
    void ClearWnd();
    void ClearForLiveStart();

    // For tests and the grid.
    int WndIndex() const { return m_wndIndex; }
    int SurfaceKind() const { return m_surfaceKind; }
    int RatioKind() const { return m_ratioKind; }
    bool IsRecording() const { return m_recording; }
    bool IsInstantBarInUse() const { return m_instantInUse; }
    bool IsSelected() const { return m_selected; }
    QStackedWidget *Stack() const { return m_stack; }
    CPlayWidget *VideoSurface() const { return m_video; }
    CPlayWidget *FishSurface() const { return m_fish; }
    CSubToolBar *SubToolBar() const { return m_subBar; }
    // Made on first use.
    CInstantToolBar *InstantBar();
    TalkTipWid *TalkStrip();
    bool HasInstantBar() const { return m_instantBar != nullptr; }
    bool HasTalkStrip() const { return m_talk != nullptr; }
    QWidget *TopBar() const { return m_topBar; }
    QLabel *TitleLabel() const { return m_title; }
    QLabel *StatusLabel() const { return m_status; }
    QPushButton *VoiceIcon() const { return m_voice; }
    QPushButton *CloseButton() const { return m_close; }
    QLabel *WaitingLabel() const { return m_waitingLabel; }
    QMovie *WaitingMovie() const;

signals:
    void SigMouseEvent(int iwndIndex, SINGLEMOUSEEVENT type);
    void SigClickedClose(int iwndIndex);
    void SigSubTool(int type, bool bpress, int nWndIndex = -1);
    void SigTalkTip(int type, bool bpress, int nWndIndex = -1);
    void SigInstantTool(stInstantRequst &stRequst);
    void SigSeekVolume(int value);
    void SigReportVolumeStatus();
    void SigVideoBtns(int level, int iWndIndex = -1);
    void SigVideoParam(stVideoParam stParam);
    void SigMousePoint(stPointFrame stPoint);
    void SigPlayRegion(stLocationPos stLocation);
    void SigSinglePlayAction(bool rePlay, int nIndex = -1);
    void SigFisheyeParam(stFisheyeParam stParam);

protected slots:
    void TransmitMouseEvent(SINGLEMOUSEEVENT type);
    void SlotClickedClose();
    void SlotShowVolumeLabel(int value);
    void SlotChangeRecordTime();
    void SubToolsShowTimeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildTopBar();
    void ShowHeldBars();
    void DropPlayingBars();
    void FitToAspect(float aspect);
    void PlaceWaiting(int width, int height);
    void SetVoiceIcon(bool soundOn);
    void EndRecordIndicator();
    QString TitleStyle(const char *colour) const;
    void SetTitleColour(const char *colour);
    void ResetTalkStrip();
    void OnTalkStripTool(int type, bool press);

    int m_ratioKind = 1;
    int m_customWidth = 0;
    int m_customHeight = 0;
    QStackedWidget *m_stack = nullptr;
    CPlayWidget *m_video = nullptr;
    CPlayWidget *m_fish = nullptr;
    QTimer *m_recordTimer = nullptr;
    QTimer *m_subToolsTimer = nullptr;
    QTimer *m_barsHeld = nullptr;
    qint64 m_heldBarsTimeout = -1; // -1: no bars held
    int m_wndIndex;
    HWND m_videoHwnd = 0;
    bool m_selected = false;
    QWidget *m_topBar = nullptr;
    QPushButton *m_voice = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_close = nullptr;
    bool m_topBarWanted = false;
    CSubToolBar *m_subBar = nullptr;
    CInstantToolBar *m_instantBar = nullptr;
    TalkTipWid *m_talk = nullptr;
    std::unique_ptr<CWaitingMovie> m_waiting; // shared frames
    QLabel *m_waitingLabel = nullptr;
    int m_height = 0;
    int m_width = 0;
    bool m_instantInUse = false;
    int m_instantChoice = 0;
    // Seconds the recording indicator has counted.
    int64_t m_recordSeconds = 0;
    QString m_recordText;
    std::string m_channelName;
    QString m_statusText;
    bool m_recording = false;
    int m_surfaceKind = 0;
    bool m_topBarOnHover = false;
    bool m_talkShown = false;
    // The strip's exit button's checked state while there is no strip: each
    // reset clicks it, and a strip made later shows it so.
    bool m_talkExitChecked = false;
};
