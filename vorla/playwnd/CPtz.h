// The pan-tilt-zoom panel of the preview mode: a frameless window with the
// direction pad, the lens buttons, the speed, the 3D-zoom switch and a paged
// list of the channel's presets. It steers nothing itself: every user action
// becomes one stPTZCtrlParam emitted through SigPtzParam, and the owner (the
// main tool bar) hands back preset lists, channel texts and the 3D-zoom
// state through plain calls. GUI thread only.
#pragma once

#include "stPTZCtrlParam.h"
#include "stPresetInfo.h"

#include <QMainWindow>
#include <QMap>
#include <QPoint>

#include <map>
#include <memory>
#include <string>

class PresetBtn;
class QAbstractButton;

namespace Ui {
class CPtz;
}

class CPtz : public QMainWindow {
    Q_OBJECT
public:
    // Operation kinds of the emitted records.
    enum Kind {
        kPtzCommand = 0,
        kAddPreset = 1,
        kDeletePreset = 2,
        kRenamePreset = 3,
        kCallPreset = 4,
        kSwitch3DZoom = 5,
        kSetKeepwatch = 6,
        kCancelKeepwatch = 7
    };
    enum Action { kStart = 0, kStop = 1 };
    static constexpr int kEntriesPerPage = 10;
    static constexpr int kMinSpeed = 1;
    static constexpr int kMaxSpeed = 7;

    CPtz();
    ~CPtz() override;

    void SetPresetList(std::map<int, stPresetInfo> presets);
    void SetChannelParam(QString channelCode, QString deviceSerial);
    void SetActive(bool active);
    void SetPanelGeometry(int x, int y, int width, int height);

    // Read back by the owner and by tests.
    int CurrentPage() const { return m_curPage; }
    int PageCount() const;
    bool Is3DZoomOn() const { return m_3dZoom; }
    bool IsModifyMode() const { return m_modify; }
    PresetBtn *SelectedEntry() const { return m_selected; }
    PresetBtn *Entry(int number) const;
    QString ChannelId() const { return m_channelId; }
    QString ChannelCode() const { return m_channelCode; }
    QString DeviceSerial() const { return m_deviceSerial; }
    int GetSpeed();
    QString MakeNewPresetName(int number) const;

signals:
    void SigPtzParam(stPTZCtrlParam ptzCmd);

public slots:
    void SlotPtzStart();
    void SlotPtzStop();
    void SlotSpeedAdd();
    void SlotSpeedSub();
    void SlotAddPreset();
    void SlotModelPreset();
    void SlotDelPreset();
    void SlotStart3DZoom();
    void SlotChangePage(bool bChange);
    void SlotLeaveEvent();
    void SlotEnterEvent();
    void SlotbtnPress(int type, std::string btnText);
    void SlotbtndbClicked(int type, std::string btnText);
    void SlotBackPress();
    void SlotSetKeepwatch();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitControls();
    void InitPresetEntries();
    void InitPresetEntry(PresetBtn *entry);
    void LayoutPresetEntries();
    void UpdateChannelTexts();
    void ClearPresetEntries();
    void ClearSelection();
    void NextPage();
    void PrevPage();
    void ShowPage();
    const stPresetInfo *GetPresetAt(int page, int number) const;
    void UpdatePageLabel(int page);
    void Apply3DLook();
    void Deselect(PresetBtn *entry);
    void SetEntryButtonsVisible(bool visible);
    void EmitCommand(int command, int action, int speed);
    void EmitPresetKind(int kind, const stPresetInfo &preset);
    void StopHeldMovement();
    void StartDrag(QMouseEvent *event);
    void CommitRename();

    std::unique_ptr<Ui::CPtz> ui;
    QMap<QObject *, int> m_commands;
    std::map<int, stPresetInfo> m_presets;
    std::map<int, PresetBtn *> m_entries;
    PresetBtn *m_selected = nullptr;
    bool m_modify = false;
    bool m_3dZoom = false;
    int m_curPage = 0;
    QString m_channelId;
    QString m_channelCode;
    QString m_deviceSerial;
    // The direction or lens button whose start went out without its stop yet.
    QAbstractButton *m_held = nullptr;
    int m_heldCommand = 0;
    int m_heldSpeed = 0;
    // Where the system refuses to move the window, it follows the pointer.
    bool m_dragging = false;
    QPoint m_dragOffset;
};
