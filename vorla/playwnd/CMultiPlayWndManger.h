// The grid of play windows of the live-view and playback area. It creates
// CSinglePlayWnd windows on demand (never deleting one before it ends), lets
// LayoutManager arrange them by layout kind, keeps the selected, highlighted
// and hovered window, shows and hides the windows' bars as the mouse moves,
// relays every window's signals under its own names, passes the main
// window's per-window operations on, and opens the right-click menu.
// GUI thread only.
#pragma once

#include "EngineTypes.h"
#include "LayoutManager.h"
#include "SINGLEMOUSEEVENT.h"
#include "stDevDetailInfo.h"
#include "stFisheyeParam.h"
#include "stInstantPlayInfo.h"
#include "stInstantRequst.h"
#include "stLocationPos.h"
#include "stPlayOperStatus.h"
#include "stPointFrame.h"
#include "stVideoParam.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

class CSinglePlayWnd;
class QAction;
class QGridLayout;
class QMenu;

class CMultiPlayWndManger : public QWidget {
    Q_OBJECT
public:
    // Play states of the play-state table; absent means idle.
    enum PlayState { kIdle = 0, kPlaying = 1, kConnecting = 2 };
    // Sub-tool type of the instant-replay button.
    static constexpr int kInstantTool = 7;

    explicit CMultiPlayWndManger(QWidget *parent = nullptr);
    ~CMultiPlayWndManger() override;

    // Layout queries.
    LAYOUT GetLayoutType() const;
    LAYOUT GetPrevLayoutType() const;
    int GetLayoutWndNum(LAYOUT layout) const;
    int GetCurLayoutWndNum() const;

    // Selection.
    int GetSelWndIndex() const;
    void SetSelWndIndex(int iwndIndex);
    void SelectWnd(int iwndIndex, bool announce);
    void SelectFirstWnd();
    void SelectWndByIndex(int iwndIndex);
    int SelectNextWnd(bool announce);
    // The first free window after the selected one, wrapping; the selection
    // stays when none is free, and the next start looks again (see below).
    int SelectNextIdleWnd(bool announce);
    // A start's target: when the selection stayed on a busy window because
    // no window was free, and the user has chosen none since, the next free
    // window (a larger layout or a close may have made one); else the
    // selected window. Without announcement.
    int SelectWndForStart();
    // In view in the current layout, and neither playing nor starting.
    bool IsIdleWnd(int iwndIndex) const;

    // Surfaces and state.
    // The native window ids the player renders into; 0 without a window.
    HWND GetPlayHwnd(int iwndIndex);
    HWND GetFishPlayHwnd(int iwndIndex);
    std::map<int, int> GetWndStateMap() const;
    void ShowWndToolBarTimed(int iwndIndex, qint64 ms);
    // As ShowWndToolBarTimed for a window that has just started playing: its
    // bars show once its first picture is on the screen.
    void ShowStartedWndToolBarTimed(int iwndIndex, qint64 ms);
    void disabledTool(bool show);
    void showAllPlayTool(bool show);
    void SetWndToolBarVisible(int iwndIndex, bool visible);

    // Window operations: -1 addresses every window where noted.
    void SetWndStatusText(int iwndIndex, const QString &text, bool playing, bool unused, int state);
    void ShowWndWaiting(bool show, int iwndIndex);
    void ShowWndErrorTip(int iwndIndex, bool show, int code, bool withoutCode);
    void SetWndChannelName(int iwndIndex, const QString &name, const QString &status);
    void SetWndUpdatesEnabled(int iwndIndex, bool enable, int state);
    void EnableWndUpdates(bool enable, int iwndIndex);
    void EnableIdleWndUpdates();
    void SetWndMouseMode(int iwndIndex, int mode, bool flag);
    int GetWndMouseMode(int iwndIndex) const;
    void StopWnd(int iwndIndex);
    void StopWndForLiveStart(int iwndIndex);
    void ClearWnd(int iwndIndex);
    void SetSubToolMode(int mode, int iwndIndex);
    void HandleInstantPlayMsg(int iwndIndex, int code, const stInstantPlayInfo &position, int value);
    void SetWndSoundState(int iwndIndex, bool on, int volume);
    void SetWndRecordState(int iwndIndex, bool start, bool all);
    void SetWndRecordType(int iwndIndex, int source);
    int GetWndRecordType(int iwndIndex) const;
    void SetSelWndHandCursor(bool hand);
    void SetSelWndFisheye(bool on);
    void SetWndRatio(int kind, int iwndIndex, int width, int height);
    void SetWndRatioByIndex(int iwndIndex, int width, int height, int kind);
    void SetWndQualityList(const stDevDetailInfo &detail, int iwndIndex);
    void ShowWndQualityMenu(const std::map<int, QString> &levels, int level, int iwndIndex);
    void ShowWndQualityPopup(int iwndIndex);
    void SetWndQualityText(int level, int iwndIndex);
    void SetWndVideoParam(stVideoParam param, int iwndIndex);
    void ShowWndTalkTip(int iwndIndex, bool show);
    void SetWndTalkTipStatus(int iwndIndex, int mode, int state);
    bool IsWndTalkTipShown(int iwndIndex) const;
    // The window's video surface shows a picture of the port playing in it.
    bool WndShowsPicture(int iwndIndex) const;
    bool IsSelWndTalkTipShown() const;
    void ShowRightMenu(const stPlayOperStatus &status);

    // For the main window's tests and for this grid's own.
    CSinglePlayWnd *Wnd(int iwndIndex) const;
    int WndCount() const { return int(m_windows.size()); }
    int HighlightedIndex() const { return m_highlighted; }
    int HoveredIndex() const { return m_hovered; }
    QMenu *CurrentMenu() const { return m_menu.get(); }
    std::map<int, QString> MenuItems() const { return m_menuItems; }
    QGridLayout *Grid() const { return m_grid; }

public slots:
    void SetLayout(LAYOUT layout, int iwndIndex = 0);
    void SlotChangeSelWnd(int iwndIndex, SINGLEMOUSEEVENT type);
    void SlotSubFunction(int type, bool bChecked, int nWndIndex = -1);
    void SlotInstantFunction(stInstantRequst &stRequst);
    void SlotMenuAction(bool bpress);
    void SlotQualityAction(bool bpress);

signals:
    void SigChangeSelWnd(int iwndIndex);
    void SigiwndIndexOfHWnd(int iwndIndex, CSinglePlayWnd *wnd);
    void SigClosePlay(int iwndIndex);
    void SigStartPlay(int iwndIndex);
    void SigDoubleClick(bool bExit);
    void sigSubToolFunction(int type, bool bChecked, int nWndIndex = -1);
    void SigTalkFunction(int type, bool bChecked, int nWndIndex = -1);
    void sigInstantToolFunction(stInstantRequst &stRequst);
    void sigMemuAction(int type, bool bpress);
    void sigRightClick(int iwndIndex);
    void sigMouseEnter(int iwndIndex);
    void SigSeekVolume(int value);
    void SigReportVolumeStatus();
    void SigVideoBtns(int level, int iWndIndex = -1);
    void SigVideoParam(stVideoParam stParam);
    void sigMenuAction(int type);
    void SigMousePoint(stPointFrame stPoint);
    void SigFisheyeParam(stFisheyeParam stPoint);
    void SigPlayRegion(stLocationPos stLocation);
    void SigSinglePlayAction(bool rePlay, int nIndex = -1);
    void SigQualityAction(int type);
    void SigReportWndCount(int iCount);

protected:
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void CreateWnds(int count);
    void ConnectWnd(CSinglePlayWnd *wnd);
    void HighlightWnd(int iwndIndex);
    void SetGridHandCursor(int iwndIndex);
    void OnDoubleClick(int iwndIndex);
    void OnEnter(int iwndIndex);
    void OnLeave(int iwndIndex);
    CSinglePlayWnd *WndOrSelected(int iwndIndex) const;
    void BuildMenuItems(const stPlayOperStatus &status);
    void PopupRightMenu();
    void SetMenuIcons();
    void SetMenuStyle();
    void ClearMenu();

    QGridLayout *m_grid = nullptr;
    std::unique_ptr<LayoutManager> m_layout;
    std::map<int, CSinglePlayWnd *> m_windows;
    int m_selected = 0;
    // The last move to a free window found none; cleared by any choice.
    bool m_bAwaitingIdle = false;
    int m_highlighted = -1;
    int m_hovered = -1;
    std::map<int, int> m_playStates;
    std::map<int, int> m_mouseModes;
    std::map<int, int> m_recordSources;
    std::map<int, QString> m_menuItems;
    QMap<QAction *, int> m_menuActions;
    QMap<QAction *, int> m_qualityActions;
    std::unique_ptr<QMenu> m_menu;
    bool m_toolsEnabled = true;
    bool m_hoverSuppressed = false;
};
