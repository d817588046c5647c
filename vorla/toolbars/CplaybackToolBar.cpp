/*
 * Builds the playback tool bar and turns clicks on its buttons into SigPlaybackToolBtns with a
 * type id, after doing the bar's own part of each click: opening pop-ups, locking the page
 * buttons, switching synchronous play, stepping speeds or reaching the download program. Clicks
 * reach slotPlaybackToolBtns through a queued connection, and the slot looks up the sender in
 * m_buttons. The page buttons are the exception: eventFilter emits their command on mouse press.
 * Speeds are kept for each window in m_wndSpeeds under m_curWndIndex, so callers set the window
 * index before SetPlaySpeed. sendMessage starts the download program through m_launcher, or raises
 * its window from a pool thread; the shared m_raising flag lets only one raise wait at a time.
 */
#include "CplaybackToolBar.h"

#include "CComplexCalendarTimePopup.h"
#include "CLayout.h"
#include "CPickMgr.h"
#include "CProgramLauncher.h"
#include "CPublicConfig.h"
#include "CRadioSelect.h"
#include "DownloaderStart.h"
#include "QtPlayBackScale.h"
#include "ShowPopupTip.h"
#include "tressic/Tressic.h"
#include "ToolBarPopups.h"
#include "screenplace/ScreenPlace.h"
#include "ui_CplaybackToolBar.h"
#include "win32/Clock.h"
#include "win32/Process.h"
#include "win32/WindowMessage.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThreadPool>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Property name under which each masked item keeps its hide bit; SetItemHidden reads it back.
const char kHideBit[] = "playbackHideBit";
const char kModule[] = "PlaybackToolBar";
// %1 takes the record image's file name, which SetRecordFrameImage picks.
const char kRecordFrameStyle[] = "QFrame#frame_record{image:url(:/playtool/nor/image/playtool/nor/%1);}";
// %1 takes a colour; SetRecordSource fills it with black for one source button and white for the
// other.
const char kSourceButtonStyle[] = "font-family:\"Microsoft YaHei UI\";font-size:12px;color:%1;";
// The button's own sheet outranks the bar's, so it carries the disabled look too.
const char kStepBackStyle[] = "QToolButton{image: url(:/playtool/hover/image/playtool/hover/dan_forward.png)}"
                              "QToolButton:disabled{image: url(:/disabled/playtool/hover/dan_forward.png)}";
// Bounds of the raise-message setting, ms.
constexpr int kMinRaiseTimeoutMs = 100;
// SetRaiseTimeout clamps into this range, so a value of 50 becomes 100 and 60000 becomes 30000.
constexpr int kMaxRaiseTimeoutMs = 30000;

} // namespace

// sendMessage passes this title, together with the window class, to FindWindowW to find a running
// download program.
const wchar_t CplaybackToolBar::kDownloaderTitle[] = L"下载中心";

CplaybackToolBar::CplaybackToolBar(QWidget *parent, bool flag)
    : QWidget(parent), ui(std::make_unique<Ui::PlaybackToolBar>()), m_layout(std::make_unique<CLayout>()), m_flag(flag),
      m_defaultLauncher(std::make_unique<CProgramLauncher>())
{
    // Downloads start through the owned default launcher until SetLauncher names another.
    m_launcher = m_defaultLauncher.get();
    // The registration lets time_t be carried as an argument of queued signals such as
    // sig_DateTimeChanged.
    qRegisterMetaType<time_t>("time_t");
    ui->setupUi(this);
    // The form's background rule paints only with a styled background.
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowFlags(Qt::FramelessWindowHint);
    // The raise bound comes from the Download/raisetimeout setting. A non-number such as "abc"
    // falls back to kDefaultRaiseTimeoutMs (2000); any number goes through SetRaiseTimeout's
    // clamp.
    const QString bound = CPublicConfig::GetInstance()->ReadConfigFile(
        QStringLiteral("Download"), QStringLiteral("raisetimeout"), QString::number(kDefaultRaiseTimeoutMs));
    bool ok = false;
    const int ms = bound.toInt(&ok);
    SetRaiseTimeout(ok ? ms : kDefaultRaiseTimeoutMs);

    // Both timers end in EnablePageButtons. The lock timer brings the page buttons back 5 s after
    // DisablePageButtons; the unlock timer does so 1 s after DelayEnablePageButtons.
    m_pageLockTimer = toolbar::MakeOwnedSingleShot(this, kPageLockMs, [this] { EnablePageButtons(); });
    m_pageUnlockTimer = toolbar::MakeOwnedSingleShot(this, kPageUnlockDelayMs, [this] { EnablePageButtons(); });

    // InitButtons runs before CreateCalendarPopup, so its findChildren connect loop does not see
    // children made later, such as the calendar pop-up's widgets.
    InitButtons();
    // Snap and both step buttons start disabled and stay so until the owner calls
    // UpdatePlayButtons(true).
    UpdatePlayButtons(false);
    setFixedHeight(40);
    CreateCalendarPopup();
    show();
}

CplaybackToolBar::~CplaybackToolBar()
{
    // m_speed is a QPointer, so it is null once the pop-up has been deleted. A pop-up with a
    // parent is deleted by that parent, so only a parentless one is deleted here.
    if (m_speed && !m_speed->parent())
        delete m_speed;
}

QtPlayBackScale *CplaybackToolBar::SpeedPopup() const
{
    return m_speed;
}

void CplaybackToolBar::InitButtons()
{
    // Only the speed button and its pop-up choose speeds.
    ui->tBtn_SlowPlay->hide();
    ui->tBtn_FastPlay->hide();
    ui->scaleText->hide();

    ui->tBtn_PlayPause->setToolTip(tr("pausePlay"));
    ui->tBtn_Stop->setToolTip(tr("stop all"));
    ui->tBtn_Snap->setToolTip(tr("snap all"));
    ui->tBtn_CloseAll->setToolTip(tr("close all"));
    ui->tBtn_ChgLayout->setToolTip(tr("change layout"));
    ui->tBtn_Synchronous->setToolTip(tr("syncPlay"));
    ui->tBtn_PreDay->setToolTip(tr("pre day"));
    ui->tBtn_NextDay->setToolTip(tr("next day"));
    ui->tBtn_Fullscreen->setToolTip(tr("fullscreen"));
    ui->tBtn_FastForwad->setToolTip(QStringLiteral("前进10秒"));
    ui->tBtn_BackForwad->setToolTip(QStringLiteral("回退10秒"));
    ui->tBtn_Download->setToolTip(QStringLiteral("下载中心"));
    ui->tBtn_Setting->setToolTip(QStringLiteral("设置"));
    ui->tBtn_Ratio->setToolTip(QStringLiteral("画面比例"));

    // Each listed item gets its own power-of-two bit, which CPublicConfig::IsPlaybackItemShown
    // tests. Items not listed, such as the day buttons, are never passed to SetItemHidden.
    const std::pair<QWidget *, int> masked[] = {
        {ui->tBtn_FastForwad, 32},     {ui->tBtn_BackForwad, 64},      {ui->tBtn_PlayPause, 128},
        {ui->tBtn_Stop, 256},          {ui->tBtn_Snap, 512},           {ui->frame_Speed, 1024},
        {ui->frame_record, 4096},      {ui->tBtn_Ratio, 8192},         {ui->tBtn_ChgLayout, 16384},
        {ui->tBtn_CloseAll, 32768},    {ui->tBtn_Download, 65536},     {ui->tBtn_Setting, 131072},
        {ui->tBtn_Fullscreen, 262144}, {ui->tBtn_Synchronous, 524288},
    };
    for (const auto &item : masked) {
        item.first->setProperty(kHideBit, item.second);
        // Visibility now follows the configuration alone; for example, if bit 8192 is not shown,
        // tBtn_Ratio stays hidden.
        SetItemHidden(item.first, false);
    }
    // This runs after the loop, so it can override the bits 32 and 64 just applied to the step
    // buttons: they are hidden whenever the configuration turns stepping off.
    SetFrameStepButtonsHidden(!CPublicConfig::GetInstance()->IsBackForward());

    // The slot runs later from the event loop, and sender() still names the clicked button there.
    // Every QToolButton child is connected, but only the buttons entered in m_buttons below
    // produce a command.
    for (QToolButton *button : findChildren<QToolButton *>())
        connect(button, &QToolButton::clicked, this, &CplaybackToolBar::slotPlaybackToolBtns, Qt::QueuedConnection);
    connect(m_layout.get(), &CLayout::SigSetLayout, this, &CplaybackToolBar::SigSetLayout);
    // The ratio pop-up has no parent and is owned through m_ratio. Its pick is forwarded unchanged
    // as sigChangeChannelRatioBtns.
    m_ratio = std::make_unique<CRadioSelect>();
    connect(m_ratio.get(), &CRadioSelect::sigChangeChannelRatioBtns, this,
            &CplaybackToolBar::sigChangeChannelRatioBtns);
    m_ratio->hide();
    // The speed pop-up is parented to the bar's parent, not to the bar itself. When that parent is
    // null, the destructor deletes the pop-up.
    m_speed = new QtPlayBackScale(parentWidget());
    connect(m_speed, &QtPlayBackScale::sigChangePlayBackScaleBtns, this, &CplaybackToolBar::sigChangePlayBackScaleBtns);
    m_speed->hide();

    // Maps each button to the type id that slotPlaybackToolBtns switches on and emits.
    const std::pair<QObject *, int> types[] = {
        {ui->tBtn_PlayPause, kPlayPause},
        {ui->tBtn_Stop, kStop},
        {ui->tBtn_Snap, kSnap},
        {ui->tBtn_CloseAll, kCloseAll},
        {ui->tBtn_ChgLayout, kChgLayout},
        {ui->tBtn_Synchronous, kSynchronous},
        {ui->tBtn_PreDay, kPreDay},
        {ui->tBtn_NextDay, kNextDay},
        {ui->tBtn_PrevPage, kPrevPage},
        {ui->tBtn_NextPage, kNextPage},
        {ui->tBtn_ShowDate, kShowDate},
        {ui->tBtn_SlowPlay, kSlowPlay},
        {ui->tBtn_FastPlay, kFastPlay},
        {ui->tBtn_Fullscreen, kFullscreen},
        {ui->tBtn_FastForwad, kStepForward},
        {ui->tBtn_BackForwad, kStepBack},
        {ui->tBtn_Local, kLocal},
        {ui->tBtn_Cloud, kCloud},
        {ui->tBtn_Download, kDownload},
        {ui->tBtn_Setting, kSetting},
        {ui->tBtn_Ratio, kRatio},
        {ui->tBtn_PBScale, kSpeed},
    };
    for (const auto &entry : types)
        m_buttons[entry.first] = entry.second;

    // Speed keys -4 to 4 map to the texts at index value + 4: -4 gives "1/16x", 0 gives "1x" and 4
    // gives "16x". QMap keeps the keys in order, and SpeedUp and SpeedDown step through that
    // order.
    const char *const speedTexts[] = {"1/16x", "1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x", "16x"};
    for (int value = -4; value <= 4; ++value)
        m_speedTexts.insert(value, QLatin1String(speedTexts[value + 4]));

    // These buttons keep a checked state; slotPlaybackToolBtns sends it as the press flag for
    // play/pause and synchronous play.
    for (QToolButton *button : {ui->tBtn_PlayPause, ui->tBtn_Synchronous, ui->tBtn_Fullscreen, ui->tBtn_BackForwad})
        button->setCheckable(true);
    SetPageFrameVisible(false);
    // The page buttons send their command from eventFilter on mouse press, not through
    // slotPlaybackToolBtns.
    ui->tBtn_NextPage->installEventFilter(this);
    ui->tBtn_PrevPage->installEventFilter(this);
    // The ratio button starts at ratio 1, which SetRatioText's declaration lists as stretch.
    SetRatioText(1);
}

void CplaybackToolBar::CreateCalendarPopup()
{
    // The pop-up is made only once; later calls return at once.
    if (m_calendar)
        return;
    m_calendar = new CComplexCalendarTimePopup(this);
    m_calendar->setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    // The confirm button's date and the calendar's year/month changes are each re-emitted through
    // the bar's own signals.
    connect(m_calendar, &CComplexCalendarTimePopup::ConfirmBtnClicked, this, &CplaybackToolBar::OnDateTimeChanged);
    connect(m_calendar, &Brantel::CCalendarTimeWidget::SignalYearMonthChanged, this,
            &CplaybackToolBar::OnYearMonthChanged);
    m_calendar->setStyleSheet(
        QStringLiteral("QFrame#m_pFrame_show{background-color:rgba(77,77,77,0.4);border:none;}"
                       "Brantel--CPrimaryButton{border-radius:2px;background-color:#3569F4;border:none;color:#ffffff;"
                       "font-weight:500;}"
                       "Brantel--CPrimaryButton:hover{background-color:#5d87f6;}"
                       "Brantel--CPrimaryButton:pressed{background-color:#305edc;}"
                       "Brantel--CPrimaryButton:disabled{background-color:rgba(53, 105, 244, 0.4);color:#ffffff;}"));
    // Lets eventFilter see presses and double clicks on the pop-up, which it only logs.
    m_calendar->installEventFilter(this);
    // Focus given to the bar goes to the calendar pop-up instead.
    setFocusProxy(m_calendar);
    m_calendar->setWindowModality(Qt::NonModal);
    m_calendar->setMouseTracking(true);
    m_calendar->hide();
}

void CplaybackToolBar::SetItemHidden(QWidget *item, bool hidden)
{
    if (!item)
        return;
    // An item that was never given the property reads 0 here.
    const int bit = item->property(kHideBit).toInt();
    // An item shows only when hidden is false and its bit is shown; hidden true hides it whatever
    // the configuration says.
    item->setVisible(!hidden && CPublicConfig::GetInstance()->IsPlaybackItemShown(bit));
}

void CplaybackToolBar::SetPlayTime(time_t t)
{
    // The time is seconds since the epoch and is shown in local time. The stored value also sets
    // the calendar's date when the calendar opens.
    m_curDateTime = QDateTime::fromSecsSinceEpoch(qint64(t));
    ui->tBtn_ShowDate->setText(m_curDateTime.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
}

void CplaybackToolBar::SetCurWndIndex(int index)
{
    m_curWndIndex = index;
}

void CplaybackToolBar::SetPlaySpeed(int speed)
{
    // A speed outside -4 to 4 leaves the button text unchanged, but it is still stored for the
    // current window.
    auto it = m_speedTexts.find(speed);
    if (it != m_speedTexts.end())
        ui->tBtn_PBScale->setText(it.value());
    // The speed is stored under m_curWndIndex, so SetCurWndIndex must be called first to reach the
    // right window.
    m_wndSpeeds[m_curWndIndex] = speed;
}

int CplaybackToolBar::GetBatchRatio() const
{
    return m_batchRatio;
}

void CplaybackToolBar::SetPlayPauseChecked(bool checked)
{
    ui->tBtn_PlayPause->setChecked(checked);
}

bool CplaybackToolBar::IsPlayPauseChecked() const
{
    return ui->tBtn_PlayPause->isChecked();
}

void CplaybackToolBar::UpdatePlayButtons(bool enable)
{
    // Frame-step mode disables these buttons whatever enable says; enable only drives snap and the
    // two step buttons.
    for (QToolButton *button : {ui->tBtn_FastPlay, ui->tBtn_SlowPlay, ui->tBtn_Synchronous, ui->tBtn_ShowDate})
        button->setEnabled(!m_stepMode);
    // Play/pause and stop also need their usable flags, which are set through SetPlayPauseUsable
    // and SetStopUsable.
    ui->tBtn_PlayPause->setEnabled(!m_stepMode && m_playPauseUsable);
    ui->tBtn_Stop->setEnabled(!m_stepMode && m_stopUsable);
    for (QToolButton *button : {ui->tBtn_Snap, ui->tBtn_BackForwad, ui->tBtn_FastForwad})
        button->setEnabled(enable);
}

void CplaybackToolBar::SetPlayPauseUsable(bool usable)
{
    m_playPauseUsable = usable;
    // Only a false value acts at once; a true value takes effect at the next UpdatePlayButtons or
    // SetControlsEnabled.
    if (!usable)
        ui->tBtn_PlayPause->setEnabled(false);
}

void CplaybackToolBar::SetStopUsable(bool usable)
{
    m_stopUsable = usable;
    if (!usable)
        ui->tBtn_Stop->setEnabled(false);
}

void CplaybackToolBar::SetStepBackStyle()
{
    // SetFrameStepMode and SetControlsEnabled both apply this again, so the step-back button keeps
    // its own normal and disabled images.
    ui->tBtn_BackForwad->setStyleSheet(QLatin1String(kStepBackStyle));
}

void CplaybackToolBar::SetFrameStepMode(bool on)
{
    // The mode is only stored here; the buttons change at the next UpdatePlayButtons.
    m_stepMode = on;
    SetStepBackStyle();
}

void CplaybackToolBar::SetControlsEnabled(bool enable)
{
    // Snap and the step buttons are left unchanged; UpdatePlayButtons drives those.
    for (QToolButton *button : {ui->tBtn_FastPlay, ui->tBtn_SlowPlay, ui->tBtn_Synchronous, ui->tBtn_CloseAll,
                                ui->tBtn_NextDay, ui->tBtn_PreDay, ui->tBtn_ShowDate})
        button->setEnabled(enable);
    ui->tBtn_PlayPause->setEnabled(enable && m_playPauseUsable);
    ui->tBtn_Stop->setEnabled(enable && m_stopUsable);
    SetStepBackStyle();
}

void CplaybackToolBar::SetFrameStepButtonsHidden(bool hidden)
{
    SetItemHidden(ui->tBtn_FastForwad, hidden);
    SetItemHidden(ui->tBtn_BackForwad, hidden);
}

void CplaybackToolBar::SetDayButtonsEnabled(bool enable)
{
    ui->tBtn_PreDay->setEnabled(enable);
    ui->tBtn_NextDay->setEnabled(enable);
}

void CplaybackToolBar::SetFullScreenChecked(bool checked)
{
    ui->tBtn_Fullscreen->setChecked(checked);
}

void CplaybackToolBar::SetPageText(int page, int count)
{
    // For example, page 2 of 5 shows "2/5".
    ui->label_PageNo->setText(QStringLiteral("%1/%2").arg(page).arg(count));
}

void CplaybackToolBar::SetPageFrameVisible(bool visible)
{
    ui->frame_Page->setVisible(visible);
}

void CplaybackToolBar::HidePageFrame()
{
    SetPageFrameVisible(false);
}

void CplaybackToolBar::DelayEnablePageButtons()
{
    // Starting the unlock timer again restarts it, so the buttons come back 1 s after the last
    // call.
    m_pageUnlockTimer->start();
}

void CplaybackToolBar::DisablePageButtons()
{
    // The 5 s lock timer brings the buttons back even if DelayEnablePageButtons is never called.
    toolbar::SetPageButtonsEnabled(ui->tBtn_NextPage, ui->tBtn_PrevPage, false);
    m_pageLockTimer->start();
}

void CplaybackToolBar::EnablePageButtons()
{
    toolbar::SetPageButtonsEnabled(ui->tBtn_NextPage, ui->tBtn_PrevPage, true);
}

void CplaybackToolBar::SetRatioText(int ratio)
{
    ui->tBtn_Ratio->setText(toolbar::RatioText(ratio));
}

void CplaybackToolBar::SetRecordFrameImage(bool cloud)
{
    ui->frame_record->setStyleSheet(
        QString::fromLatin1(kRecordFrameStyle).arg(QLatin1String(cloud ? "cloud_rec.png" : "local_rec.png")));
}

void CplaybackToolBar::SetRecordSource(int source)
{
    // Any value other than kSourceCloud, kSourceLocal included, gives the local image.
    const bool cloud = source == kSourceCloud;
    SetRecordFrameImage(cloud);
    const QString black = QString::fromLatin1(kSourceButtonStyle).arg(QLatin1String("#000000"));
    const QString white = QString::fromLatin1(kSourceButtonStyle).arg(QLatin1String("#ffffff"));
    // The two source buttons always get opposite colours: for cloud the cloud button turns black,
    // otherwise the local button does.
    ui->tBtn_Cloud->setStyleSheet(cloud ? black : white);
    ui->tBtn_Local->setStyleSheet(cloud ? white : black);
}

void CplaybackToolBar::SetRecordDays(const stMonthRecordInfo &record)
{
    if (!m_calendar)
        return;
    // Marks from the previous month are cleared first. Days with a record are then marked white,
    // and the other days lose their mark.
    m_calendar->ClearAllDayMark();
    for (const stDayRecordInfo &day : record.days) {
        const QDate date(record.year, record.month, day.dayOfMonth);
        if (day.record)
            m_calendar->SetDayMarkColor(date, QColor(255, 255, 255, 255), false);
        else
            m_calendar->RemoveDayMark(date);
    }
}

void CplaybackToolBar::ClearDayMarks()
{
    if (m_calendar)
        m_calendar->ClearAllDayMark();
}

void CplaybackToolBar::SetLayoutPopupCompact(bool compact)
{
    m_layout->SetPlaybackMode(compact);
}

void CplaybackToolBar::ResetDownloadState() {}

void CplaybackToolBar::SetDownloadingState() {}

void CplaybackToolBar::SetBatchRatio(int ratio)
{
    // Only windows already in m_wndSpeeds are changed; a window with no entry still reads 0
    // through GetCurWndSpeed.
    for (auto it = m_wndSpeeds.begin(); it != m_wndSpeeds.end(); ++it)
        it.value() = ratio;
    m_batchRatio = ratio;
    emit SigBatchSetRatio(ratio);
}

int CplaybackToolBar::GetCurWndSpeed()
{
    auto it = m_wndSpeeds.find(m_curWndIndex);
    // A window never given a speed starts at 0 ("1x"). From now on it has an entry, which
    // SetBatchRatio will overwrite.
    if (it == m_wndSpeeds.end())
        it = m_wndSpeeds.insert(m_curWndIndex, 0);
    return it.value();
}

void CplaybackToolBar::SpeedUp()
{
    if (m_speedTexts.isEmpty())
        return;
    // Stops here if the stored speed is not one of the keys -4 to 4.
    auto it = m_speedTexts.find(GetCurWndSpeed());
    // At the top key 4 there is no faster speed, so nothing changes; otherwise 2, for example,
    // steps to 3. Neither the button text nor any signal is updated.
    if (it == m_speedTexts.end() || std::next(it) == m_speedTexts.end())
        return;
    // The new speed becomes both the batch ratio and the current window's speed.
    m_batchRatio = std::next(it).key();
    m_wndSpeeds[m_curWndIndex] = m_batchRatio;
}

void CplaybackToolBar::SpeedDown()
{
    if (m_speedTexts.isEmpty())
        return;
    auto it = m_speedTexts.find(GetCurWndSpeed());
    // At the lowest key -4 nothing changes; otherwise 0, for example, steps to -1.
    if (it == m_speedTexts.end() || it == m_speedTexts.begin())
        return;
    m_batchRatio = std::prev(it).key();
    m_wndSpeeds[m_curWndIndex] = m_batchRatio;
}

void CplaybackToolBar::SetLauncher(CProgramLauncher *launcher)
{
    // A null launcher brings back the owned default. A launcher passed in is not owned and must
    // outlive its use here.
    m_launcher = launcher ? launcher : m_defaultLauncher.get();
}

void CplaybackToolBar::SetRaiseTimeout(int ms)
{
    m_raiseTimeoutMs = std::clamp(ms, kMinRaiseTimeoutMs, kMaxRaiseTimeoutMs);
}

void CplaybackToolBar::sendMessage()
{
    // Without download permission a tip is shown, and the program is neither started nor raised.
    if (!CPublicConfig::GetInstance()->IsRecord()) {
        ShowPopupTip(QStringLiteral("当前账号无下载录像权限!"), kTipMs);
        return;
    }
    win32::HWND window = win32::FindWindowW(L"Qt5QWindow", kDownloaderTitle);
    if (!window) {
        // GetTickCount64 counts milliseconds and never goes back. If the start was at tick 1000, a
        // click at 4000 gives 3000 < 5000 and is refused. A click at 7000 starts the program
        // again, unless downloader::IsRunning returns true.
        const uint64_t now = win32::GetTickCount64();
        // Started moments ago, here or by the main window, and still coming
        // up: a second start would only bring it to the front and leave.
        if ((m_downloaderStarted && now - m_downloaderStartTick < kDownloaderStartGuardMs) || downloader::IsRunning()) {
            ShowPopupTip(QStringLiteral("请稍后启动中..."), kTipMs);
            return;
        }
        TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : slot_StartQDownload  Open exe fileFullPath =%s",
                   "CplaybackToolBar::sendMessage", __LINE__, downloader::ProgramPath().toUtf8().constData());
        // The tick is recorded whether or not the program comes up, which arms the start guard.
        downloader::Start(*m_launcher, this);
        m_downloaderStarted = true;
        m_downloaderStartTick = now;
        return;
    }
    // An empty raise: the download program comes to the front. Sent from a
    // pool thread, bounded, one at a time: a hung download program never
    // holds the bar, and clicks meanwhile do not pile up messages.
    if (m_raising->exchange(true)) {
        // exchange returns the old value. If it was true, a raise is still pending and this click
        // only logs; otherwise the flag is now set until the pool task clears it.
        TressicLog(TRESSIC_INFO, kModule, "the download program has not answered the last raise yet");
        return;
    }
    // The bar's native window handle goes in WM_COPYDATA's wParam to name the sender.
    const auto sender = static_cast<win32::WPARAM>(effectiveWinId());
    const auto bound = static_cast<win32::UINT>(m_raiseTimeoutMs);
    // The task captures the shared flag by value, so the flag stays valid even if the bar is
    // destroyed before the send returns.
    QThreadPool::globalInstance()->start([raising = m_raising, window, sender, bound] {
        // dwData carries kRaiseCode with no payload: cbData is 0 and lpData is null.
        win32::COPYDATASTRUCT data{kRaiseCode, 0, nullptr};
        win32::DWORD_PTR result = 0;
        // SMTO_ABORTIFHUNG gives up at once if the receiver is hung, and bound caps the wait in
        // other cases. The result is not read, and the flag is cleared whether the send succeeded
        // or failed.
        if (!win32::SendMessageTimeoutW(window, win32::WM_COPYDATA, sender, reinterpret_cast<win32::LPARAM>(&data),
                                        win32::SMTO_ABORTIFHUNG, bound, &result))
            TressicLog(TRESSIC_WARN, kModule, "[%s (%d)] : raise of the download program failed (error %lu)",
                       "CplaybackToolBar::sendMessage", __LINE__, win32::GetLastError());
        *raising = false;
    });
}

bool CplaybackToolBar::IsRaising() const
{
    return *m_raising;
}

void CplaybackToolBar::ShowSpeedPopup()
{
    const QPoint p = screenplace::MapToScreen(*ui->tBtn_PBScale, ui->tBtn_PBScale->pos());
    // The pop-up is placed just above the speed button, at 232 by 76 pixels.
    m_speed->setGeometry(p.x(), p.y() - m_speed->height(), 232, 76);
    m_speed->show();
}

void CplaybackToolBar::ToggleCalendarPopup()
{
    if (!m_calendar)
        return;
    // A second click on the date button closes the calendar if it is open.
    if (m_calendar->isVisible()) {
        m_calendar->hide();
        return;
    }
    // The calendar is shown before its date is set and before it is moved, so its width and height
    // are known for the placement below.
    m_calendar->show();
    m_calendar->SetDateTime(m_curDateTime);
    const int w = width();
    // d is the distance from the date button's left edge to the bar's right edge, minus 10; a
    // width of 1000 and a button x of 700 give a d of 290.
    const int d = w - ui->tBtn_ShowDate->x() - 10;
    QPoint g = screenplace::MapToScreen(*this, pos());
    // g is the point MapToScreen gives for pos(), moved up by pos().y().
    g.ry() -= pos().y();
    m_calendar->FocusHourSection();
    // With w at 1000, d at 290 and a calendar 400 wide, x is g.x() + 1000 - 200 - 145 - 20 = g.x()
    // + 635. The calendar's bottom edge sits 5 pixels above g.
    m_calendar->move(g.x() + w - m_calendar->width() / 2 - d / 2 - 20, g.y() - m_calendar->height() - 5);
}

void CplaybackToolBar::OnDateTimeChanged(QDateTime dtBegin)
{
    // The calendar's date-time is sent on as seconds since the epoch.
    emit sig_DateTimeChanged(time_t(dtBegin.toSecsSinceEpoch()));
}

void CplaybackToolBar::OnYearMonthChanged(int nYear, int nMonth)
{
    emit sig_YearMonthChanged(nYear, nMonth);
}

void CplaybackToolBar::slotPlaybackToolBtns()
{
    // A QToolButton child that is not in m_buttons only lets pending events run.
    auto it = m_buttons.find(sender());
    if (it == m_buttons.end()) {
        QCoreApplication::processEvents();
        return;
    }
    const int type = it->second;
    auto *button = qobject_cast<QToolButton *>(sender());
    // By default press is false, text is empty, a command is emitted and no pick is recorded. Only
    // play/pause and synchronous play set press, and only the day buttons set text.
    bool press = false;
    QString text;
    bool emitCommand = true;
    int pick = 0;
    bool pickFirst = false;
    switch (type) {
    case kPlayPause:
        press = button->isChecked();
        pick = 65;
        break;
    case kStop:
        pick = 66;
        pickFirst = true;
        break;
    case kSnap:
        pick = 67;
        break;
    case kCloseAll:
        pick = 68;
        pickFirst = true;
        break;
    case kChgLayout:
        toolbar::ToggleLayoutPopup(m_layout.get(), this);
        emitCommand = false;
        break;
    case kSynchronous:
        press = button->isChecked();
        if (press) {
            ui->frame_Speed->hide();
            // Turning synchronous play on sets every stored window speed to 0 and emits
            // SigBatchSetRatio(0). The speed frame stays hidden until synchronous play ends.
            SetBatchRatio(0);
        } else {
            ui->frame_Speed->show();
        }
        pick = press ? 62 : 63;
        break;
    case kPreDay:
    case kNextDay:
        // The day command carries the date button's text, in the yyyy/MM/dd hh:mm:ss form that
        // SetPlayTime writes.
        text = ui->tBtn_ShowDate->text();
        pick = 70;
        break;
    case kPrevPage:
    case kNextPage:
        // No command is sent here, because eventFilter already sent it on mouse press; this click
        // only starts the page lock.
        DisablePageButtons();
        emitCommand = false;
        // Paging ends synchronous play; the main window must hear of it like
        // any other uncheck, or it keeps its synchronised playback running.
        if (ui->tBtn_Synchronous->isChecked()) {
            ui->tBtn_Synchronous->setChecked(false);
            ui->frame_Speed->show();
            emit SigPlaybackToolBtns(kSynchronous, false, QString());
        }
        break;
    case kShowDate:
        // The date button records its own pick and opens or closes the calendar without sending a
        // command.
        CPickMgr::GetInstance()->AddPick(71);
        ToggleCalendarPopup();
        emitCommand = false;
        break;
    case kSlowPlay:
        SpeedDown();
        pick = 69;
        break;
    case kFastPlay:
        SpeedUp();
        pick = 69;
        break;
    case kStepBack:
        // Step back disables the play controls and then enables close-all again.
        SetControlsEnabled(false);
        ui->tBtn_CloseAll->setEnabled(true);
        pick = 64;
        break;
    case kLocal:
        // Local changes the image but records no pick.
        SetRecordFrameImage(false);
        break;
    case kCloud:
        SetRecordFrameImage(true);
        pick = 78;
        break;
    case kDownload:
        // The pick is recorded whether sendMessage started the program, raised it or refused.
        sendMessage();
        emitCommand = false;
        pick = 82;
        break;
    case kSetting:
        emit sigShowConfigPathDlg();
        emitCommand = false;
        break;
    case kRatio:
        toolbar::ShowRatioPopup(m_ratio.get(), this, ui->tBtn_Ratio);
        emitCommand = false;
        break;
    case kSpeed:
        ShowSpeedPopup();
        emitCommand = false;
        break;
    // Full screen and step forward end up here: their command is sent with press false and no pick
    // is recorded.
    default:
        break;
    }
    // Stop and close-all record their pick before the command is sent; the other buttons record
    // theirs after it.
    if (pick && pickFirst)
        CPickMgr::GetInstance()->AddPick(pick);
    if (emitCommand)
        emit SigPlaybackToolBtns(type, press, text);
    if (pick && !pickFirst)
        CPickMgr::GetInstance()->AddPick(pick);
    update();
    // Pending events are run before the slot returns.
    QCoreApplication::processEvents();
}

bool CplaybackToolBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two page buttons and the calendar pop-up are handled here.
    const bool page = watched == ui->tBtn_NextPage || watched == ui->tBtn_PrevPage;
    if (event->type() == QEvent::MouseButtonPress && (page || watched == m_calendar)) {
        TressicLog(TRESSIC_DEBUG, kModule, "[%s (%d)] : sigle click", "CplaybackToolBar::eventFilter", __LINE__);
        // The page command goes out at press time and only while the button is enabled, so a click
        // during the page lock sends nothing. Next is sent with press true, previous with false.
        if (watched == ui->tBtn_NextPage && ui->tBtn_NextPage->isEnabled())
            emit SigPlaybackToolBtns(kNextPage, true, QString());
        else if (watched == ui->tBtn_PrevPage && ui->tBtn_PrevPage->isEnabled())
            emit SigPlaybackToolBtns(kPrevPage, false, QString());
    } else if (event->type() == QEvent::MouseButtonDblClick && (page || watched == m_calendar)) {
        TressicLog(TRESSIC_DEBUG, kModule, "[%s (%d)] : double click", "CplaybackToolBar::eventFilter", __LINE__);
    }
    // The event is passed on, so the release still clicks the button and slotPlaybackToolBtns
    // starts the page lock.
    return QWidget::eventFilter(watched, event);
}

void CplaybackToolBar::keyPressEvent(QKeyEvent *event)
{
    // Keys that reach the bar stop here.
    event->accept();
}

void CplaybackToolBar::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
