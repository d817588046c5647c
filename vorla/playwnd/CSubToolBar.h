// The strip of tool buttons along the bottom of a play window: fisheye,
// sound, capture, record, talk, instant playback, digital zoom, quality and
// video parameters. A click goes out as a sub-tool code with the window
// index; the bar owns and places the pop-ups of its buttons, shows the
// button set of the window's mode filtered by the page's hide masks, and
// records one usage pick per click. GUI thread only.
#pragma once

#include "CVirtualSubBar.h"
#include "stVideoParam.h"

#include <QMap>
#include <QString>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

class CVideoParam;
class CVideoSetting;
class CVolumeDlg;
class QtDigZoomInTip;
class QToolButton;

namespace Ui {
class CSubToolBar;
}

class CSubToolBar : public QWidget, public CVirtualSubBar {
    Q_OBJECT
public:
    // Sub-tool codes.
    enum Code {
        SUBTOOL_SOUND_E = 0,
        SUBTOOL_SNAP_E = 3,
        SUBTOOL_RECORD_E = 4,
        SUBTOOL_TALK_E = 5,
        SUBTOOL_INSTANT_E = 7,
        SUBTOOL_ZOOM_E = 8,
        SUBTOOL_QUALITY_E = 10,
        SUBTOOL_VIDEOPARAM_E = 11,
        SUBTOOL_FISHEYE_E = 32,
    };
    // Talk clicks closer than this are dropped.
    static constexpr int64_t kTalkQuietMs = 3000;

    CSubToolBar(QWidget *parent, int nWndIndex);
    ~CSubToolBar() override;

    void SetToolMode(int mode);
    void SetVolumeState(bool bOpen, int iVolume);
    void SetQualityList(std::map<int, QString> levels);
    void ShowQualityPopup();
    void SetQualityText(int level);
    void ShowVideoParam(stVideoParam param);
    void ToggleVideoParamPopup();
    void SetRecordChecked(bool checked);
    void SetTalkChecked(bool checked);
    void SetFisheyeChecked(bool checked);
    void SetZoomChecked(bool bChecked);
    bool IsPopupShown() const;

    void ShowBar() override;
    void HideBar() override;

    // The pop-ups, made on first use; and the stored quality list.
    CVolumeDlg *VolumePopup();
    CVideoSetting *QualityPopup();
    CVideoParam *VideoParamPopup();
    QtDigZoomInTip *ZoomTip();
    const std::map<int, QString> &QualityList() const { return m_qualityList; }
    // The talk stamp's clock: milliseconds since the program started, read
    // from the foundation's monotonic clock (tests replace that clock).
    static int64_t ProgramMs();
    static uint64_t ProgramStartTick();

signals:
    void SigSubToolBtns(int type, bool bPress, int nWndIndex);
    void SigSeekVolume(int value);
    void SigReportVolumeStatus();
    void SigshowVolueLabel(int value);
    void SigVideoBtns(int level);
    void SigVideoParam(stVideoParam stParam);

public slots:
    void slotSubToolBtns();
    void SlotSeekVolume(int value);
    void SlotVideoLevel(int level);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SetSoundIcon(bool on);
    void ZoomFollowUp();
    // Global top-left of the bar, from which the pop-ups are placed.
    QPoint BarOrigin() const;
    void PlaceVolume();
    void PlaceVideoParam();
    bool Talk(QToolButton *button, bool &bPress);

    std::unique_ptr<Ui::CSubToolBar> ui;
    QMap<QObject *, int> m_buttons;
    QPointer<CVolumeDlg> m_volume; // a child of the window when it has one
    CVideoSetting *m_quality = nullptr;
    CVideoParam *m_videoParam = nullptr;
    QtDigZoomInTip *m_zoomTip = nullptr;
    QPointer<QWidget> m_popupParent;
    int m_volumeValue = -1; // -1: never set
    int m_soundIcon = -1;   // -1 none set yet, 0 muted, 1 sound on
    std::map<int, QString> m_qualityList;
    int m_wndIndex;
    bool m_playback = false;
};
