// The strip of buttons under the playback time line: play/pause, stop, snap
// all, close all, synchronous play, the step buttons, previous and next day,
// the date button with its calendar pop-up, paging, local or cloud
// recordings, speed, ratio, layout, the download centre, settings and full
// screen. It decides nothing about playing: a click becomes one
// SigPlaybackToolBtns with a type id. The bar owns and places its four
// pop-ups, keeps the speed chosen for each play window, starts or raises the
// download program, and offers setters through which the main window keeps
// the buttons in step. Which items may appear at all is the page's playback
// hide mask. GUI thread only; the raise of the download program is sent
// from a pool thread, so a hung download program never holds the bar.
#pragma once

#include "stMonthRecordInfo.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>

class CComplexCalendarTimePopup;
class CLayout;
class CProgramLauncher;
class CRadioSelect;
class QtPlayBackScale;
class QTimer;

namespace Ui {
class PlaybackToolBar;
}

class CplaybackToolBar : public QWidget {
    Q_OBJECT
public:
    // Type ids of SigPlaybackToolBtns.
    enum BtnType {
        kPlayPause = 0,
        kStop = 1,
        kSnap = 2,
        kCloseAll = 7,
        kChgLayout = 10,
        kSynchronous = 13,
        kPreDay = 15,
        kNextDay = 16,
        kPrevPage = 17,
        kNextPage = 18,
        kShowDate = 19,
        kSlowPlay = 20,
        kFastPlay = 21,
        kFullscreen = 23,
        kStepForward = 24,
        kStepBack = 25,
        kLocal = 27,
        kCloud = 28,
        kDownload = 30,
        kSetting = 31,
        kRatio = 32,
        kSpeed = 33,
    };
    // Record sources of SetRecordSource.
    enum RecordSource { kSourceLocal = 1, kSourceCloud = 2 };
    static constexpr int kPageLockMs = 5000;
    static constexpr int kPageUnlockDelayMs = 1000;
    static constexpr int kTipMs = 3000;
    // A second start of the download program within this time is refused.
    static constexpr uint64_t kDownloaderStartGuardMs = 5000;
    // Default bound of the raise message to the download program.
    static constexpr int kDefaultRaiseTimeoutMs = 2000;
    // The download program's window title and raise code.
    static const wchar_t kDownloaderTitle[];
    static constexpr unsigned long long kRaiseCode = 19801;

    CplaybackToolBar(QWidget *parent = nullptr, bool flag = false);
    ~CplaybackToolBar() override;

    void SetPlayTime(time_t t);
    void SetCurWndIndex(int index);
    void SetPlaySpeed(int speed);
    int GetBatchRatio() const;
    void SetPlayPauseChecked(bool checked);
    bool IsPlayPauseChecked() const;
    void UpdatePlayButtons(bool enable);
    void SetFrameStepMode(bool on);
    void SetControlsEnabled(bool enable);
    void SetFrameStepButtonsHidden(bool hidden);
    void SetDayButtonsEnabled(bool enable);
    void SetFullScreenChecked(bool checked);
    void SetPageText(int page, int count);
    void SetPageFrameVisible(bool visible);
    void HidePageFrame();
    void DelayEnablePageButtons();
    // 1 stretch, 2 4:3, 3 16:9, 4 native; anything else an empty text.
    void SetRatioText(int ratio);
    // kSourceCloud shows the cloud look; anything else the local one.
    void SetRecordSource(int source);
    void SetRecordDays(const stMonthRecordInfo &record);
    void ClearDayMarks();
    void SetLayoutPopupCompact(bool compact);
    // The download-centre button shows no busy state; kept for the caller.
    void ResetDownloadState();
    void SetDownloadingState();

    // Every stored window speed becomes `ratio`, which becomes the chosen
    // speed; emits SigBatchSetRatio.
    void SetBatchRatio(int ratio);
    // The speed stored for the selected window (0 entered when none).
    int GetCurWndSpeed();
    void SpeedUp();
    void SpeedDown();

    // Raises the download program, or starts it when it has no window.
    void sendMessage();
    // Who starts the download program (not owned; null: the default, a
    // detached start without shell).
    void SetLauncher(CProgramLauncher *launcher);
    // Bound of one raise message, ms.
    void SetRaiseTimeout(int ms);
    int RaiseTimeout() const { return m_raiseTimeoutMs; }
    // A raise sent and not yet answered nor out of time.
    bool IsRaising() const;

    // For the owner's tests.
    CLayout *LayoutPopup() const { return m_layout.get(); }
    CRadioSelect *RatioPopup() const { return m_ratio.get(); }
    QtPlayBackScale *SpeedPopup() const;
    CComplexCalendarTimePopup *CalendarPopup() const { return m_calendar; }
    QTimer *PageLockTimer() const { return m_pageLockTimer; }
    QTimer *PageUnlockTimer() const { return m_pageUnlockTimer; }
    QDateTime CurrentDateTime() const { return m_curDateTime; }
    const QMap<int, int> &WindowSpeeds() const { return m_wndSpeeds; }
    bool ConstructionFlag() const { return m_flag; }

signals:
    void SigPlaybackToolBtns(int type, bool bPress, QString sDt = QString());
    void sig_DateTimeChanged(time_t time);
    void sig_YearMonthChanged(int nYear, int nMonth);
    void SigSetLayout(int type);
    void SigBatchSetRatio(int iRatio);
    void sigShowConfigPathDlg();
    void sigChangeChannelRatioBtns(int level);
    void sigChangePlayBackScaleBtns(int iScale);

public slots:
    void slotPlaybackToolBtns();
    void OnDateTimeChanged(QDateTime dtBegin);
    void OnYearMonthChanged(int nYear, int nMonth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void InitButtons();
    void CreateCalendarPopup();
    // Hidden when the item's hide bit is set; else as `hidden` says.
    static void SetItemHidden(QWidget *item, bool hidden);
    void DisablePageButtons();
    void EnablePageButtons();
    void ToggleCalendarPopup();
    void ShowSpeedPopup();
    void SetRecordFrameImage(bool cloud);
    void SetStepBackStyle();

    std::unique_ptr<CRadioSelect> m_ratio;
    // A child of the bar's parent; the bar deletes it when there is none.
    QPointer<QtPlayBackScale> m_speed;
    std::unique_ptr<Ui::PlaybackToolBar> ui;
    CComplexCalendarTimePopup *m_calendar = nullptr;
    std::map<QObject *, int> m_buttons;
    std::unique_ptr<CLayout> m_layout;
    int m_batchRatio = 1;
    // Monotonic ms of the last start of the download program, 0: never.
    uint64_t m_downloaderStartTick = 0;
    bool m_downloaderStarted = false;
    int m_curWndIndex = 0;
    QMap<int, int> m_wndSpeeds;
    QMap<int, QString> m_speedTexts;
    QDateTime m_curDateTime;
    bool m_stepMode = false;
    bool m_flag = false;
    CProgramLauncher *m_launcher = nullptr;
    std::unique_ptr<CProgramLauncher> m_defaultLauncher;
    int m_raiseTimeoutMs = kDefaultRaiseTimeoutMs;
    // Shared with the pool thread that sends the raise.
    std::shared_ptr<std::atomic<bool>> m_raising = std::make_shared<std::atomic<bool>>(false);
    QTimer *m_pageLockTimer = nullptr;
    QTimer *m_pageUnlockTimer = nullptr;
};
