// The strip of buttons under the play-window grid in live view: record all,
// snap all, close all, paging through a channel pool, the layout pop-up, full
// screen, the PTZ panel, the ratio pop-up and settings. It decides nothing
// about playing: a click becomes one SigMainToolBtns with a type id. The bar
// owns and places its three pop-ups above itself, and the main window keeps
// the buttons in step through the setters. Which items may appear at all is
// the page's preview hide mask. GUI thread only.
#pragma once

#include "stPTZCtrlParam.h"
#include "stPresetInfo.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

class CLayout;
class CPtz;
class CRadioSelect;
class QLabel;
class QTimer;
class QToolButton;

namespace Ui {
class CMainToolBar;
}

class CMainToolBar : public QWidget {
    Q_OBJECT
public:
    // Type ids of SigMainToolBtns.
    enum BtnType {
        kRecordAll = 0,
        kSnapAll = 3,
        kCloseAll = 4,
        kNextPage = 5,
        kPrevPage = 6,
        kChgLayout = 7,
        kMaxMin = 8,
        kPtz = 9,
        kFisheye = 11,
        kRatio = 12,
        kSetting = 13,
    };
    // Tool modes of SetToolMode.
    enum ToolMode { kModeLive = 1, kModePool = 3 };
    // Page buttons stay locked this long after a page click, unless
    // DelayEnablePageButtons frees them earlier.
    static constexpr int kPageLockMs = 5000;
    static constexpr int kPageUnlockDelayMs = 1000;
    // The PTZ panel stands this far above its button, centred on it.
    static constexpr int kPtzPanelGap = 5;

    explicit CMainToolBar(QWidget *parent = nullptr);
    ~CMainToolBar() override;

    void SetToolMode(int mode);
    // Shows each masked item whose bit of the preview hide mask is clear.
    void ApplyHideItems();
    void SetPageText(int page, int count);
    void SetPageFrameVisible(bool visible);
    void DelayEnablePageButtons();
    // Snap all, record all and the fisheye button together.
    void SetPlayButtonsEnabled(bool enable);
    void SetRecordAllChecked(bool checked);
    void SetFisheyeChecked(bool checked);
    void SetFullScreenChecked(bool checked);
    // 1 stretch, 2 4:3, 3 16:9, 4 native; anything else an empty text.
    void SetRatioText(int ratio);
    void TogglePtzPanel();
    void HidePtzPanel();
    void SetPtz3DZoomActive(bool active);
    void SetPresetList(std::map<int, stPresetInfo> presets);
    void SetPtzChannel(QString channelCode, QString deviceSerial);

    // The pop-ups, for the owner's tests.
    CLayout *LayoutPopup() const { return m_layout.get(); }
    CRadioSelect *RatioPopup() const { return m_ratio.get(); }
    CPtz *PtzPanel() const { return m_ptz.get(); }
    // The two page-unlock timers (single-shot, owned by the bar).
    QTimer *PageLockTimer() const { return m_pageLockTimer; }
    QTimer *PageUnlockTimer() const { return m_pageUnlockTimer; }

signals:
    void SigMainToolBtns(int type, bool bPress);
    void SigSetLayout(int type);
    void SigPtzCmd(stPTZCtrlParam ptzParam);
    void sigChangeChannelRatioBtns(int level);
    void sigShowConfigPathDlg();

public slots:
    void slotMainToolBtns();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void InitButtons();
    // Shown when `visible` and the item's hide bit is clear, else hidden.
    static void ShowPreviewItem(QWidget *item, bool visible);
    void DisablePageButtons();
    void EnablePageButtons();

    std::unique_ptr<Ui::CMainToolBar> ui;
    std::map<QObject *, int> m_buttons;
    std::unique_ptr<CLayout> m_layout;
    std::unique_ptr<CPtz> m_ptz;
    std::unique_ptr<CRadioSelect> m_ratio;
    QTimer *m_pageLockTimer = nullptr;
    QTimer *m_pageUnlockTimer = nullptr;
};
