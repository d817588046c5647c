/*
 * Builds the tool bar's buttons and routes each click to one SigMainToolBtns command, a usage
 * event or one of three pop-ups. InitButtons maps every item to its type and hide bit, storing the
 * bit as a widget property that ShowPreviewItem checks against the public config whenever
 * visibility is set. A page click locks both page buttons until one of two single-shot timers
 * frees them. The PTZ panel, layout pop-up and ratio pop-up are owned here and placed relative to
 * their buttons.
 */
#include "CMainToolBar.h"

#include "CLayout.h"
#include "CPickMgr.h"
#include "CPtz.h"
#include "CPublicConfig.h"
#include "CRadioSelect.h"
#include "ToolBarPopups.h"
#include "screenplace/ScreenPlace.h"
#include "ui_CMainToolBar.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {

// Name of the dynamic property holding each item's hide bit; an item without the property reads as
// 0.
const char kHideBit[] = "previewHideBit";

} // namespace

CMainToolBar::CMainToolBar(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::CMainToolBar>()), m_layout(std::make_unique<CLayout>()),
      m_ptz(std::make_unique<CPtz>())
{
    ui->setupUi(this);
    // The form's background rule paints only with a styled background.
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    InitButtons();
}

CMainToolBar::~CMainToolBar() = default;

void CMainToolBar::InitButtons()
{
    for (QToolButton *button : findChildren<QToolButton *>())
        connect(button, &QToolButton::clicked, this, &CMainToolBar::slotMainToolBtns, Qt::QueuedConnection);

    m_ratio = std::make_unique<CRadioSelect>();
    connect(m_ratio.get(), &CRadioSelect::sigChangeChannelRatioBtns, this, &CMainToolBar::sigChangeChannelRatioBtns);
    m_ratio->hide();
    connect(m_ptz.get(), &CPtz::SigPtzParam, this, &CMainToolBar::SigPtzCmd);
    connect(m_layout.get(), &CLayout::SigSetLayout, this, &CMainToolBar::SigSetLayout);

    struct Item {
        QWidget *widget;
        int type; // -1: no button
        int hideBit;
    };
    const Item items[] = {
        {ui->tBtn_RecordAll, kRecordAll, 512}, {ui->tBtn_SnapAll, kSnapAll, 1024},
        {ui->tBtn_CloseAll, kCloseAll, 16384}, {ui->tBtn_NextPage, kNextPage, 0},
        {ui->tBtn_PrevPage, kPrevPage, 0},     {ui->tBtn_ChgLayout, kChgLayout, 8192},
        {ui->tBtn_MaxMin, kMaxMin, 65536},     {ui->tBtn_Ptz, kPtz, 2048},
        {ui->tBtn_Ratio, kRatio, 4096},        {ui->tBtn_Setting, kSetting, 32768},
        {ui->tBtn_Fec, kFisheye, 0},           {ui->frame_Center, -1, 4194304},
    };
    // Items with hide bit 0 keep the visibility the form gave them, and the centre frame (type -1)
    // gets a bit but no command.
    for (const Item &item : items) {
        if (item.type >= 0)
            m_buttons[item.widget] = item.type;
        item.widget->setProperty(kHideBit, item.hideBit);
        if (item.hideBit)
            ShowPreviewItem(item.widget, true);
    }
    ui->tBtn_RecordAll->setToolTip(tr("Record all"));
    for (QToolButton *button : {ui->tBtn_RecordAll, ui->tBtn_MaxMin, ui->tBtn_Fec})
        button->setCheckable(true);
    ui->tBtn_Fec->hide();

    // The main window keeps a plain pointer to the bar: no delete on close.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    SetPlayButtonsEnabled(false);
    // Registered so the struct can travel through queued signal connections.
    qRegisterMetaType<stPTZCtrlParam>("stPTZCtrlParam");
    SetRatioText(1);

    // Both timers call the same re-enable; whichever fires first frees the buttons, and the other,
    // if it fires later, enables them again.
    m_pageLockTimer = toolbar::MakeOwnedSingleShot(this, kPageLockMs, [this] { EnablePageButtons(); });
    m_pageUnlockTimer = toolbar::MakeOwnedSingleShot(this, kPageUnlockDelayMs, [this] { EnablePageButtons(); });
}

void CMainToolBar::ShowPreviewItem(QWidget *item, bool visible)
{
    if (!item)
        return;
    const int bit = item->property(kHideBit).toInt();
    item->setVisible(visible && CPublicConfig::GetInstance()->IsPreviewItemShown(bit));
}

void CMainToolBar::SetToolMode(int mode)
{
    // Any mode other than live or pool leaves the bar unchanged.
    if (mode != kModeLive && mode != kModePool)
        return;
    for (QWidget *item : {static_cast<QWidget *>(ui->tBtn_RecordAll), static_cast<QWidget *>(ui->tBtn_SnapAll),
                          static_cast<QWidget *>(ui->tBtn_CloseAll), static_cast<QWidget *>(ui->tBtn_Ptz),
                          static_cast<QWidget *>(ui->tBtn_ChgLayout), static_cast<QWidget *>(ui->tBtn_MaxMin)})
        ShowPreviewItem(item, true);
    if (mode == kModeLive) {
        // Live view hides the centre frame outright, whatever its hide bit.
        ui->frame_Center->hide();
        return;
    }
    ShowPreviewItem(ui->frame_Center, true);
    // These carry hide bit 0 (the label has no property), so the config check runs with bit 0.
    for (QWidget *item : {static_cast<QWidget *>(ui->tBtn_PrevPage), static_cast<QWidget *>(ui->tBtn_NextPage),
                          static_cast<QWidget *>(ui->label_PageNo)})
        ShowPreviewItem(item, true);
}

void CMainToolBar::ApplyHideItems()
{
    // The page buttons, centre frame and fisheye button are not touched here.
    for (QWidget *item : {static_cast<QWidget *>(ui->tBtn_RecordAll), static_cast<QWidget *>(ui->tBtn_CloseAll),
                          static_cast<QWidget *>(ui->tBtn_SnapAll), static_cast<QWidget *>(ui->tBtn_ChgLayout),
                          static_cast<QWidget *>(ui->tBtn_MaxMin), static_cast<QWidget *>(ui->tBtn_Ptz),
                          static_cast<QWidget *>(ui->tBtn_Ratio), static_cast<QWidget *>(ui->tBtn_Setting)})
        ShowPreviewItem(item, true);
}

void CMainToolBar::SetPageText(int page, int count)
{
    ui->label_PageNo->setText(QStringLiteral("%1/%2").arg(page).arg(count));
}

void CMainToolBar::SetPageFrameVisible(bool visible)
{
    ui->frame_Center->setVisible(visible);
}

void CMainToolBar::DelayEnablePageButtons()
{
    // Starting a running QTimer restarts its countdown, so the buttons are freed 1 s after the
    // last call unless the 5 s lock fires first.
    m_pageUnlockTimer->start();
}

void CMainToolBar::DisablePageButtons()
{
    toolbar::SetPageButtonsEnabled(ui->tBtn_NextPage, ui->tBtn_PrevPage, false);
    // Re-enabled by this timer after kPageLockMs, or earlier through DelayEnablePageButtons.
    m_pageLockTimer->start();
}

void CMainToolBar::EnablePageButtons()
{
    toolbar::SetPageButtonsEnabled(ui->tBtn_NextPage, ui->tBtn_PrevPage, true);
}

void CMainToolBar::SetPlayButtonsEnabled(bool enable)
{
    ui->tBtn_SnapAll->setEnabled(enable);
    ui->tBtn_RecordAll->setEnabled(enable);
    ui->tBtn_Fec->setEnabled(enable);
}

void CMainToolBar::SetRecordAllChecked(bool checked)
{
    ui->tBtn_RecordAll->setChecked(checked);
}

void CMainToolBar::SetFisheyeChecked(bool checked)
{
    ui->tBtn_Fec->setChecked(checked);
}

void CMainToolBar::SetFullScreenChecked(bool checked)
{
    ui->tBtn_MaxMin->setChecked(checked);
}

void CMainToolBar::SetRatioText(int ratio)
{
    ui->tBtn_Ratio->setText(toolbar::RatioText(ratio));
}

void CMainToolBar::TogglePtzPanel()
{
    if (m_ptz->isVisible()) {
        m_ptz->hide();
        return;
    }
    // Above its button, centred on it, and whole on the button's screen. The
    // panel keeps its form's size: its widgets stand at fixed places, so its
    // size hint is empty and adjustSize() would shrink it to Qt's fallback.
    const QRect button = screenplace::MapToScreen(*ui->tBtn_Ptz, ui->tBtn_Ptz->rect());
    // Example: with the button's screen rect top at 900 and centre x at 500, a 300 by 200 panel
    // gets bottom 895, so top 696, and left 350.
    QRect panel(QPoint(0, 0), m_ptz->size());
    panel.moveBottom(button.top() - kPtzPanelGap);
    panel.moveLeft(button.center().x() - panel.width() / 2);
    QScreen *screen = QGuiApplication::screenAt(button.center());
    // screenAt gives null for a point on no screen; if the primary screen is also null, the panel
    // is placed without clamping.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // qMax keeps the upper bound at least the lower one, so a panel wider or taller than the
        // area sticks to its left or top edge; on a 1920-wide area starting at 0, a 300-wide panel
        // may go left up to 1620.
        panel.moveLeft(qBound(area.left(), panel.left(), qMax(area.left(), area.right() - panel.width() + 1)));
        panel.moveTop(qBound(area.top(), panel.top(), qMax(area.top(), area.bottom() - panel.height() + 1)));
    }
    m_ptz->move(panel.topLeft());
    m_ptz->show();
}

void CMainToolBar::HidePtzPanel()
{
    m_ptz->hide();
}

void CMainToolBar::SetPtz3DZoomActive(bool active)
{
    m_ptz->SetActive(active);
}

void CMainToolBar::SetPresetList(std::map<int, stPresetInfo> presets)
{
    m_ptz->SetPresetList(std::move(presets));
}

void CMainToolBar::SetPtzChannel(QString channelCode, QString deviceSerial)
{
    m_ptz->SetChannelParam(channelCode, deviceSerial);
}

void CMainToolBar::slotMainToolBtns()
{
    auto it = m_buttons.find(sender());
    // Clicks from tool buttons not in m_buttons only repaint the bar.
    if (it == m_buttons.end()) {
        update();
        return;
    }
    const int type = it->second;
    auto *button = qobject_cast<QToolButton *>(sender());
    int pick = 0;
    // press carries the checked state for toggles, false for previous page and true otherwise; a
    // pick of 0 records no usage event.
    bool press = true;
    bool emitCommand = true;
    switch (type) {
    case kRecordAll:
        press = button->isChecked();
        pick = 87;
        break;
    case kSnapAll:
        pick = 88;
        break;
    case kCloseAll:
        pick = 89;
        break;
    case kNextPage:
        DisablePageButtons();
        break;
    case kPrevPage:
        DisablePageButtons();
        press = false;
        break;
    case kChgLayout:
        // Layout and ratio only open their pop-ups and emit no command.
        toolbar::ToggleLayoutPopup(m_layout.get(), this);
        emitCommand = false;
        break;
    case kMaxMin:
        pick = 90;
        break;
    case kFisheye:
        press = button->isChecked();
        break;
    case kRatio:
        toolbar::ShowRatioPopup(m_ratio.get(), this, ui->tBtn_Ratio);
        emitCommand = false;
        break;
    case kSetting:
        // Settings emits this and also SigMainToolBtns(kSetting, true) below.
        emit sigShowConfigPathDlg();
        break;
    default:
        break;
    }
    if (emitCommand)
        emit SigMainToolBtns(type, press);
    if (pick)
        CPickMgr::GetInstance()->AddPick(pick);
    update();
}

void CMainToolBar::mousePressEvent(QMouseEvent *event)
{
    // A press on the bar closes an open layout pop-up.
    if (m_layout->isVisible())
        m_layout->ShowPopup(false);
    QWidget::mousePressEvent(event);
}
