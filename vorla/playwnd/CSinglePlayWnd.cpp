#include "CSinglePlayWnd.h"

#include "CInstantToolBar.h"
#include "CPlayWidget.h"
#include "CPublicConfig.h"
#include "CSubToolBar.h"
#include "CWaitingMovie.h"
#include "TalkTipWid.h"
#include "mavro/PictureSurface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kRecordTickMs = 1000;
constexpr int kBarsTimeoutMs = 5000;
// Bars held for a first picture show without it after this.
constexpr int kBarsHeldMs = 300;
constexpr int kTopBarHeight = 28;
constexpr int kTalkWidth = 199;
constexpr int kTalkHeight = 32;
constexpr float kAspect4x3 = 1.3333334f;
constexpr float kAspect16x9 = 1.7777778f;

const char kSoundOnStyle[] =
    "QPushButton{image: url(:/playtool/hover/image/playtool/hover/ic_quol-voice_hover.png);border:none}";
const char kMutedStyle[] = "QPushButton{image: url(:/playtool/nor/image/playtool/nor/ic_jiankong.png);border:none}";

QString ElapsedText(int64_t seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The stack sizes only the surface it shows: a hidden one keeps Qt's
// default child size (100 x 30), and so would the native window made for it
// when the surfaces' ids are handed out to the player.
void SizeHiddenSurfaces(QStackedWidget *stack)
{
    for (int i = 0; i < stack->count(); ++i) {
        QWidget *surface = stack->widget(i);
        if (surface != stack->currentWidget() && surface->size() != stack->size())
            surface->setGeometry(stack->rect());
    }
}

} // namespace

CSinglePlayWnd::CSinglePlayWnd(QWidget *parent, int nWndIndex)
    : QWidget(parent), m_wndIndex(nWndIndex), m_statusText(QStringLiteral("当前无播放"))
{
    qRegisterMetaType<stVideoParam>("stVideoParam");
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);

    m_stack = new QStackedWidget(this);
    m_video = new CPlayWidget(this);
    m_video->SetWndIndex(m_wndIndex);
    connect(m_video, &CPlayWidget::SigMouseEvent, this, &CSinglePlayWnd::TransmitMouseEvent);
    connect(m_video, &CPlayWidget::SigMousePoint, this, &CSinglePlayWnd::SigMousePoint);
    connect(m_video, &CPlayWidget::SigPlayRegion, this, &CSinglePlayWnd::SigPlayRegion);
    connect(m_video, &CPlayWidget::SigSinglePlayAction, this, &CSinglePlayWnd::SigSinglePlayAction);
    m_fish = new CPlayWidget(this);
    connect(m_fish, &CPlayWidget::SigMouseEvent, this, &CSinglePlayWnd::TransmitMouseEvent);
    connect(m_fish, &CPlayWidget::SigFisheyeParam, this, &CSinglePlayWnd::SigFisheyeParam);
    m_stack->addWidget(m_video);
    m_stack->addWidget(m_fish);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    show();

    BuildTopBar();

    m_subBar = new CSubToolBar(this, m_wndIndex);
    connect(m_subBar, &CSubToolBar::SigSubToolBtns, this, &CSinglePlayWnd::SigSubTool);
    connect(m_subBar, &CSubToolBar::SigSeekVolume, this, &CSinglePlayWnd::SigSeekVolume);
    connect(m_subBar, &CSubToolBar::SigReportVolumeStatus, this, &CSinglePlayWnd::SigReportVolumeStatus);
    connect(m_subBar, &CSubToolBar::SigVideoBtns, this, [this](int level) { emit SigVideoBtns(level, m_wndIndex); });
    connect(m_subBar, &CSubToolBar::SigVideoParam, this, &CSinglePlayWnd::SigVideoParam);
    connect(m_subBar, &CSubToolBar::SigshowVolueLabel, this, &CSinglePlayWnd::SlotShowVolumeLabel);
    m_subBar->hide();

    m_recordTimer = new QTimer(this);
    m_subToolsTimer = new QTimer(this);
    connect(m_recordTimer, &QTimer::timeout, this, &CSinglePlayWnd::SlotChangeRecordTime);
    connect(m_subToolsTimer, &QTimer::timeout, this, &CSinglePlayWnd::SubToolsShowTimeout);
    m_barsHeld = new QTimer(this);
    m_barsHeld->setSingleShot(true);
    connect(m_barsHeld, &QTimer::timeout, this, &CSinglePlayWnd::ShowHeldBars);
    // Queued: the picture is painted first, in the event that announced it.
    connect(m_video, &CPlayWidget::SigFirstPicture, this, &CSinglePlayWnd::ShowHeldBars, Qt::QueuedConnection);

    CPublicConfig::GetInstance()->AddImageFormatsLibraryPath();
    // A child of the surface, painted into the surface's own window: as the
    // surface's sibling it had a window of its own, and every start mapped it
    // (a round trip to the display) and its exposure repainted the window.
    m_waitingLabel = new QLabel(m_video);
    m_waitingLabel->setStyleSheet(QStringLiteral("background-color:rgb(0, 0, 0);"));
    // Its black background covers it whole: a frame of the animation
    // repaints the animation only, not the surface's picture beneath it.
    m_waitingLabel->setAttribute(Qt::WA_OpaquePaintEvent);
    m_waiting = std::make_unique<CWaitingMovie>();
    m_waitingLabel->setMovie(m_waiting->Movie());
    m_waitingLabel->hide();
}

CSinglePlayWnd::~CSinglePlayWnd() = default;

CInstantToolBar *CSinglePlayWnd::InstantBar()
{
    if (!m_instantBar) {
        m_instantBar = new CInstantToolBar(this);
        m_instantBar->SetWndIndex(m_wndIndex);
        // Direct: the bar reads a status request's answer when the emission returns.
        connect(m_instantBar, &CInstantToolBar::SigInstantToolBtns, this, &CSinglePlayWnd::SigInstantTool,
                Qt::DirectConnection);
        m_instantBar->hide();
    }
    return m_instantBar;
}

TalkTipWid *CSinglePlayWnd::TalkStrip()
{
    if (!m_talk) {
        m_talk = new TalkTipWid(this, m_wndIndex);
        connect(m_talk, &TalkTipWid::sigTalkToolBtns, this,
                [this](int type, bool press, int) { OnTalkStripTool(type, press); });
        if (auto *exit = m_talk->findChild<QToolButton *>(QStringLiteral("tBtn_talk_Exit")))
            exit->setChecked(m_talkExitChecked);
        m_talk->hide();
    }
    return m_talk;
}

void CSinglePlayWnd::OnTalkStripTool(int type, bool press)
{
    if (type == 1) {
        m_talkShown = false;
        if (m_subBar)
            m_subBar->SetTalkChecked(false);
    }
    emit SigTalkTip(type, press, m_wndIndex);
}

// A reset clicks the strip's exit button, whose click goes out on a later
// turn: without a strip the same exit goes out, as the strip would send it.
void CSinglePlayWnd::ResetTalkStrip()
{
    if (m_talk) {
        m_talk->Reset();
        return;
    }
    m_talkExitChecked = !m_talkExitChecked;
    QMetaObject::invokeMethod(
        this,
        [this] {
            bool pressed = m_talkExitChecked;
            if (m_talk) {
                m_talk->hide();
                if (auto *exit = m_talk->findChild<QToolButton *>(QStringLiteral("tBtn_talk_Exit")))
                    pressed = exit->isChecked();
            }
            OnTalkStripTool(1, pressed);
        },
        Qt::QueuedConnection);
}

QMovie *CSinglePlayWnd::WaitingMovie() const
{
    return m_waiting ? m_waiting->Movie() : nullptr;
}

QString CSinglePlayWnd::TitleStyle(const char *colour) const
{
    return QStringLiteral("font-family: \"Microsoft YaHei UI\";font-size: 12px;color: %1;letter-spacing: 0;"
                          "line-height: 16px;")
        .arg(QLatin1String(colour));
}

// A style sheet set anew re-polishes the label (font, palette, size hint)
// even when unchanged, and most play reports set the title.
void CSinglePlayWnd::SetTitleColour(const char *colour)
{
    const QString style = TitleStyle(colour);
    if (m_title->styleSheet() != style)
        m_title->setStyleSheet(style);
}

void CSinglePlayWnd::BuildTopBar()
{
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_voice = new QPushButton(m_topBar);
    m_title = new QLabel(m_topBar);
    m_status = new QLabel(m_topBar);
    m_close = new QPushButton(m_topBar);
    auto *layout = new QHBoxLayout(m_topBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_voice);
    layout->addWidget(m_title);
    layout->addStretch();
    layout->addWidget(m_status);
    layout->addWidget(m_close);

    m_voice->move(1, 1);
    m_voice->setFixedSize(28, 27);
    m_voice->setStyleSheet(QLatin1String(kMutedStyle));
    m_title->setGeometry(29, 1, 64, 28);
    m_title->setStyleSheet(TitleStyle("#FFFFFF"));
    m_close->setGeometry(m_topBar->width() - 12, 1, 16, 16);
    m_close->setStyleSheet(
        QStringLiteral("QPushButton{background-color: transparent;image: "
                       "url(:/playtool/nor/image/playtool/nor/icon_16_close_nor.png);}QPushButton:hover{border:none}"));
    connect(m_close, &QPushButton::clicked, this, [this] { SlotClickedClose(); });
    m_status->setGeometry(m_topBar->width() - 74, 1, 58, 16);
    m_status->setStyleSheet(QStringLiteral("font-family: \"Microsoft YaHei UI\";font-size: 12px;color: "
                                           "rgba(255,255,255,0.8);letter-spacing: 0;line-height: 16px;"));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_status->setText(m_statusText);
    m_topBar->hide();
}

void CSinglePlayWnd::SetDisplayRatio(int kind, int width, int height)
{
    if (!m_video || !m_stack)
        return;
    m_video->SetZoomSize(width, height);
    switch (kind) {
    case 0:
        m_video->SetZoomSize(width, height);
        if (m_ratioKind == 4)
            SetDisplayRatio(4, width, height);
        break;
    case 2:
        FitToAspect(kAspect4x3);
        m_ratioKind = 2;
        break;
    case 3:
        FitToAspect(kAspect16x9);
        m_ratioKind = 3;
        break;
    case 4:
        if (width > 0 && height > 0)
            FitToAspect(float(width) / float(height));
        m_customWidth = width;
        m_customHeight = height;
        m_ratioKind = 4;
        break;
    default:
        m_stack->setGeometry(1, 1, m_width - 2, m_height - 2);
        m_ratioKind = 1;
        break;
    }
}

void CSinglePlayWnd::FitToAspect(float aspect)
{
    // Before the first resize the window is 0 x 0: r is then not a number
    // and the second branch places an empty stack.
    const float r = float(m_width) / float(m_height);
    if (r >= aspect) {
        const int cw = int(float(m_height) * aspect);
        m_stack->setGeometry((m_width - cw) / 2 + 2, 2, cw - 4, m_height - 4);
    } else {
        const int ch = int(float(m_width) / aspect);
        m_stack->setGeometry(2, (m_height - ch) / 2 + 2, m_width - 4, ch - 4);
    }
}

// Every start selects its window again: only a change of colour repaints,
// and only the frame, the part of the window its surface leaves uncovered.
// The whole window would repaint the video too, just before the first
// picture paints it once more.
void CSinglePlayWnd::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update(QRegion(rect()).subtracted(m_stack->geometry()));
}

void CSinglePlayWnd::SetVideoUpdatesEnabled(bool enabled)
{
    if (m_video)
        m_video->SetSurfaceUpdates(enabled);
}

HWND CSinglePlayWnd::GetVideoHwnd()
{
    if (!m_video)
        return 0;
    if (!m_videoHwnd) {
        // Qt makes the sibling surfaces native along with this one.
        SizeHiddenSurfaces(m_stack);
        m_videoHwnd = HWND(m_video->winId());
    }
    return m_videoHwnd;
}

HWND CSinglePlayWnd::GetFishHwnd()
{
    if (!m_fish)
        return 0;
    SizeHiddenSurfaces(m_stack);
    return HWND(m_fish->winId());
}

void CSinglePlayWnd::ShowTopBar(bool show, qint64 timeout)
{
    ShowHeldBars();
    m_topBarWanted = show;
    if (m_topBar)
        m_topBar->setVisible(show);
    if (timeout > 0)
        m_subToolsTimer->start(int(timeout));
}

void CSinglePlayWnd::ShowBarsWithPicture(qint64 timeout)
{
    m_heldBarsTimeout = timeout;
    m_barsHeld->start(kBarsHeldMs);
    // A picture handed over already is painted by an event queued ahead of
    // this call (or was painted before).
    if (ShowsPicture())
        QMetaObject::invokeMethod(this, &CSinglePlayWnd::ShowHeldBars, Qt::QueuedConnection);
}

void CSinglePlayWnd::ShowHeldBars()
{
    if (m_heldBarsTimeout < 0)
        return;
    const qint64 timeout = m_heldBarsTimeout;
    m_heldBarsTimeout = -1;
    m_barsHeld->stop();
    ShowTopBar(true, timeout);
    ShowBottomBar(true);
}

void CSinglePlayWnd::SetTopBarOnHover(bool onHover)
{
    m_topBarOnHover = onHover;
}

void CSinglePlayWnd::ShowBottomBar(bool show)
{
    ShowHeldBars();
    CVirtualSubBar *bar = m_subBar;
    CVirtualSubBar *other = m_instantBar;
    QWidget *barWidget = m_subBar;
    if (m_surfaceKind == 2 || m_stack->currentIndex() == 0) {
        m_instantInUse = false;
    } else {
        if (m_instantChoice == 0) {
            bar = InstantBar();
            barWidget = m_instantBar;
        }
        other = m_subBar;
        m_instantInUse = true;
    }
    if (barWidget) {
        if (show) {
            if (other && other != bar)
                other->HideBar();
            bar->ShowBar();
            barWidget->setGeometry(2, m_height - 33, m_width - 3, 32);
            barWidget->raise();
        } else {
            bar->HideBar();
            if (other)
                other->HideBar();
        }
    }
    if (show && m_topBarWanted)
        SetVideoUpdatesEnabled(false);
}

void CSinglePlayWnd::ShowTalkStrip(bool show)
{
    if (show) {
        TalkStrip();
        m_talk->resize(kTalkWidth, kTalkHeight);
        m_talk->show();
        m_talk->move(m_topBar->width() - m_talk->width(), m_topBar->height() + 1);
        m_talk->raise();
    } else if (m_talk) {
        m_talk->hide();
    }
    m_talkShown = show;
}

void CSinglePlayWnd::SetTalkState(int mode, int state)
{
    TalkStrip()->SetTalkState(mode, state);
}

bool CSinglePlayWnd::IsTalkStripShown() const
{
    return m_talkShown;
}

bool CSinglePlayWnd::ShowsPicture() const
{
    return m_video && m_video->IsPlayerOwned() && mavro::PictureSurface::HasPicture(m_video);
}

void CSinglePlayWnd::SetTalkChecked(bool checked)
{
    if (m_subBar)
        m_subBar->SetTalkChecked(checked);
}

void CSinglePlayWnd::SetToolMode(int mode)
{
    if (m_subBar)
        m_subBar->SetToolMode(mode);
}

void CSinglePlayWnd::SetQualityList(std::map<int, QString> levels)
{
    if (m_subBar)
        m_subBar->SetQualityList(levels);
}

void CSinglePlayWnd::SetQualityText(int level)
{
    if (m_subBar)
        m_subBar->SetQualityText(level);
}

void CSinglePlayWnd::ShowQualityPopup()
{
    if (m_subBar)
        m_subBar->ShowQualityPopup();
}

void CSinglePlayWnd::ToggleVideoParamPopup()
{
    if (m_subBar)
        m_subBar->ToggleVideoParamPopup();
}

void CSinglePlayWnd::ShowVideoParam(stVideoParam param)
{
    if (m_subBar)
        m_subBar->ShowVideoParam(param);
}

void CSinglePlayWnd::SetVoiceIcon(bool soundOn)
{
    // Setting a style sheet re-parses and re-polishes: only on a change.
    const QLatin1String style(soundOn ? kSoundOnStyle : kMutedStyle);
    if (m_voice->styleSheet() != style)
        m_voice->setStyleSheet(style);
}

void CSinglePlayWnd::SetVolumeState(bool soundOn, int volume)
{
    if (m_subBar && m_voice) {
        m_subBar->SetVolumeState(soundOn, volume);
        SetVoiceIcon(soundOn);
    }
    update();
}

void CSinglePlayWnd::SlotShowVolumeLabel(int value)
{
    if (m_voice)
        SetVoiceIcon(value > 0);
    update();
}

void CSinglePlayWnd::ShowErrorPanel(bool show, int errorCode)
{
    if (!m_video)
        return;
    if (show)
        DropPlayingBars();
    m_video->ShowErrorPanel(show, errorCode);
}

// A play that failed after it had started (a stream the player refused, a
// stream that broke) shows as a start that was refused: the bars held for
// its first picture and its playing title go, and no later bar hands the
// surface to the player, which would hide the reason under a black picture.
void CSinglePlayWnd::DropPlayingBars()
{
    m_heldBarsTimeout = -1;
    m_barsHeld->stop();
    m_topBarWanted = false;
    m_subToolsTimer->stop();
    if (m_topBar && !m_recording)
        m_topBar->hide();
    ShowBottomBar(false);
}

void CSinglePlayWnd::SetShowText(const QString &text, bool playing)
{
    if (!m_video)
        return;
    m_video->SetShowText(text, playing);
    if (m_stack->currentIndex() == 0 && m_fish)
        m_fish->SetSurfaceUpdates(false);
}

void CSinglePlayWnd::SetMouseMode(int mode, bool flag)
{
    if (m_video)
        m_video->SetMouseMode(mode, flag);
    if (m_subBar)
        m_subBar->SetZoomChecked(mode == 1);
}

int CSinglePlayWnd::GetMouseMode() const
{
    return m_video ? m_video->GetMouseMode() : 0;
}

void CSinglePlayWnd::HandleInstantState(int code, const stInstantPlayInfo &info, int choice)
{
    InstantBar();
    m_instantChoice = choice;
    switch (code) {
    case 53:
        SetSurfaceKind(1, true);
        m_instantBar->StartUpdateTimer();
        break;
    case 54:
    case 55:
    case 58:
        SetSurfaceKind(0, true);
        m_instantBar->ResetStatus();
        break;
    case 56:
        m_instantBar->UpdateStatus(info);
        break;
    case 57:
        m_instantBar->SeekToBegin();
        break;
    default:
        break;
    }
}

void CSinglePlayWnd::SetRecordState(bool recording)
{
    if (recording == m_recording)
        return;
    if (!recording) {
        m_recordTimer->stop();
        m_recordSeconds = 0;
        if (m_title && m_status) {
            m_title->setText(QString::fromStdString(m_channelName));
            SetTitleColour("#FFFFFF");
            m_status->setText(m_statusText);
        }
    } else if (m_recordTimer) {
        // The indicator counts the seconds since recording started.
        if (!m_recordTimer->isActive()) {
            m_recordSeconds = 0;
            m_recordTimer->start(kRecordTickMs);
        }
        m_status->setText(tr("Recording..."));
        m_topBar->show();
    }
    if (m_subBar)
        m_subBar->SetRecordChecked(recording);
    m_recording = recording;
    update();
}

void CSinglePlayWnd::SlotChangeRecordTime()
{
    ++m_recordSeconds;
    m_recordText = QStringLiteral("● REC ") + ElapsedText(m_recordSeconds);
    m_title->setText(m_recordText);
    SetTitleColour("#FA3239");
}

int64_t CSinglePlayWnd::GetRecordSeconds() const
{
    return m_recordSeconds;
}

void CSinglePlayWnd::SetTitle(const QString &name, const QString &status)
{
    m_statusText = status;
    m_channelName = name.toStdString();
    if (m_title) {
        m_title->setText(name);
        SetTitleColour("#FFFFFF");
    }
    if (m_status)
        m_status->setText(status);
}

void CSinglePlayWnd::SetSurfaceKind(int kind, bool refreshBar)
{
    if (!m_stack)
        return;
    switch (kind) {
    case 0:
        m_stack->setCurrentIndex(0);
        if (m_instantBar && m_instantBar->isVisible() && refreshBar)
            ShowBottomBar(true);
        break;
    case 1:
        m_stack->setCurrentIndex(1);
        if (m_subBar && m_subBar->isVisible() && refreshBar)
            ShowBottomBar(true);
        break;
    case 2:
        m_stack->setCurrentIndex(1);
        if (m_instantBar)
            m_instantBar->hide();
        if (m_subBar) {
            m_subBar->show();
            m_subBar->setGeometry(2, m_height - 33, m_width - 3, 32);
            m_subBar->raise();
        }
        m_instantInUse = false;
        break;
    default:
        break;
    }
    m_surfaceKind = kind;
}

void CSinglePlayWnd::SetFisheyeMode(bool on)
{
    SetSurfaceKind(on ? 2 : 0, true);
    SetHandCursor(on);
    if (m_subBar)
        m_subBar->SetFisheyeChecked(on);
}

void CSinglePlayWnd::SetHandCursor(bool hand)
{
    setCursor(hand ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void CSinglePlayWnd::ShowWaiting(bool show)
{
    if (!m_waiting || !m_waiting->Movie() || !m_waitingLabel)
        return;
    if (show) {
        // Over the surface shown (the fisheye one shows in place of the video).
        QWidget *surface = m_stack->currentWidget();
        if (surface && m_waitingLabel->parentWidget() != surface)
            m_waitingLabel->setParent(surface);
        PlaceWaiting(m_width, m_height);
        m_waiting->SetShown(true);
        m_waitingLabel->show();
        m_waitingLabel->raise();
    } else {
        m_waiting->SetShown(false);
        m_waitingLabel->hide();
    }
}

// The animation's place in this window's terms, whatever the surface's place.
void CSinglePlayWnd::PlaceWaiting(int width, int height)
{
    const QPoint at = m_waitingLabel->parentWidget()->mapFrom(this, QPoint(width / 2 - 60, height / 2 - 75));
    m_waitingLabel->setGeometry(QRect(at, QSize(80, 80)));
}

void CSinglePlayWnd::EndRecordIndicator()
{
    m_recordTimer->stop();
    m_recordSeconds = 0;
    m_recordText.clear();
    m_recording = false;
    if (m_subBar)
        m_subBar->SetRecordChecked(false);
}

void CSinglePlayWnd::ClearWnd()
{
    ShowWaiting(false);
    if (m_video)
        m_video->ClearText();
    if (m_topBar) {
        m_title->clear();
        m_status->clear();
    }
    ClearForLiveStart();
    update();
}

// A live start has shown its channel connecting and its connecting report
// shows it again: clearing the texts, the waiting animation and the top
// bar's labels between the two only relays out and repaints the window
// twice more before the first picture. What the old play alone had goes.
void CSinglePlayWnd::ClearForLiveStart()
{
    m_heldBarsTimeout = -1;
    m_barsHeld->stop();
    setCursor(Qt::ArrowCursor);
    if (m_topBar)
        m_topBar->hide();
    ResetTalkStrip();
    // Play has stopped, and the engine's recording with it: the indicator
    // ends too, so an exit does not bring back an empty top bar and a later
    // recording starts afresh.
    EndRecordIndicator();
    if (m_subBar)
        m_subBar->hide();
}

void CSinglePlayWnd::TransmitMouseEvent(SINGLEMOUSEEVENT type)
{
    ShowHeldBars();
    m_subToolsTimer->stop();
    switch (type) {
    case MOUSE_ENTER:
        if (m_topBar) {
            if (m_topBarOnHover)
                m_topBar->show();
            if (m_talkShown && m_talk)
                m_talk->show();
            m_subToolsTimer->start(kBarsTimeoutMs);
            m_topBar->setGeometry(1, 1, m_width - 3, kTopBarHeight);
            m_topBar->raise();
        }
        break;
    case MOUSE_LEAVE:
        if (m_topBar)
            m_topBar->setVisible(m_recording);
        break;
    case MOUSE_MOVE:
        if (m_subBar && !m_subBar->isVisible()) {
            TransmitMouseEvent(MOUSE_LEAVE);
            TransmitMouseEvent(MOUSE_ENTER);
        }
        break;
    default:
        break;
    }
    emit SigMouseEvent(m_wndIndex, type);
    // Queued: a layout switch under the pointer brings a burst of enters and
    // leaves, and only the last state needs to reach the screen.
    update();
}

void CSinglePlayWnd::SlotClickedClose()
{
    emit SigClickedClose(m_wndIndex);
}

void CSinglePlayWnd::SubToolsShowTimeout()
{
    if (m_topBar && !m_recording)
        m_topBar->hide();
    m_subToolsTimer->stop();
    ShowBottomBar(false);
}

void CSinglePlayWnd::enterEvent(QEvent *event)
{
    TransmitMouseEvent(MOUSE_ENTER);
    event->accept();
}

void CSinglePlayWnd::leaveEvent(QEvent *event)
{
    if ((m_subBar && m_subBar->IsPopupShown()) || m_instantInUse)
        return;
    TransmitMouseEvent(MOUSE_LEAVE);
    event->accept();
}

void CSinglePlayWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (m_subBar && !m_subBar->isVisible()) {
        TransmitMouseEvent(MOUSE_LEAVE);
        TransmitMouseEvent(MOUSE_ENTER);
    }
    QWidget::mouseMoveEvent(event);
}

void CSinglePlayWnd::mousePressEvent(QMouseEvent *event)
{
    if (m_stack->currentIndex() == 0 && event->button() == Qt::RightButton) {
        emit SigMouseEvent(m_wndIndex, MOUSE_RIGHT_PRESS);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CSinglePlayWnd::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void CSinglePlayWnd::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QColor colour = m_selected ? QColor(255, 209, 0) : QColor(190, 190, 190);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int w = width(), h = height();
    painter.drawLine(1, 1, w - 1, 1);
    painter.drawLine(0, 0, 0, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.end();
    QWidget::paintEvent(event);
}

void CSinglePlayWnd::resizeEvent(QResizeEvent *event)
{
    m_width = width();
    m_height = height();
    SetDisplayRatio(m_ratioKind, m_customWidth, m_customHeight);
    if (m_subBar)
        m_subBar->setGeometry(2, m_height - 35, m_width - 3, 32);
    if (m_topBar) {
        m_topBar->setGeometry(1, 1, m_width - 3, kTopBarHeight);
        if (m_talk) {
            m_talk->resize(kTalkWidth, kTalkHeight);
            m_talk->move(m_topBar->width() - m_talk->width(), m_topBar->height() + 1);
        }
    }
    if (m_waitingLabel && m_stack)
        PlaceWaiting(m_stack->width(), m_stack->height());
    QWidget::resizeEvent(event);
}

void CSinglePlayWnd::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
