/*
 * Turns the bar's controls into stInstantRequst values; SendRequest stamps each with the window
 * index and emits it. A status request is read back right after the emission, so its handler must
 * fill stInfo during the emit, and UpdateStatus then shows the result. The one-second timer, the
 * frame buttons and the pause button all finish with such a status refresh. A slider move asks for
 * fresh status before it works out a seek ratio. m_paused, not the pause button's checked state,
 * decides whether a click pauses or resumes.
 */
#include "CInstantToolBar.h"

#include "CSlider.h"
#include "ui_CInstantToolBar.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace {

// Request codes placed in iType; the handler tells them apart only by these numbers.
enum RequestType {
    kPause = 2,
    kResume = 3,
    kQuit = 4,
    kFrameBack = 5,
    kFrameForward = 6,
    kSeek = 7,
    kStatus = 8,
    kSave = 9,
};

constexpr int kStatusIntervalMs = 1000;

// Two-digit minutes and seconds. 75 gives 01:15, and 3725 gives 62:05 because minutes are never
// turned into hours.
QString TimeText(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

CInstantToolBar::CInstantToolBar(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::CInstantToolBar>())
{
    ui->setupUi(this);
    // The form's own background rule paints the bar only with this set; the
    // gaps between its frames would show the picture through.
    setAttribute(Qt::WA_StyledBackground);
    m_timer = new QTimer(this);
    m_passed = ui->label_Passed;
    m_total = ui->label_Total;
    m_div = ui->label_Div;
    m_slider = ui->horizontalSlider;
    m_prevFrame = ui->tBtn_PrevFrame;
    m_nextFrame = ui->tBtn_NextFrame;
    m_pause = ui->tBtn_Pause;
    m_save = ui->tBtn_Save;
    m_quit = ui->tBtn_Quit;

    // The button starts checked while m_paused stays false, so the first click still pauses.
    m_pause->setCheckable(true);
    m_pause->setChecked(true);
    connect(m_timer, &QTimer::timeout, this, &CInstantToolBar::slot_RequestUpdateStatus);
    connect(m_slider, &QSlider::sliderMoved, this, &CInstantToolBar::slot_SetInstantPos, Qt::DirectConnection);
    connect(m_prevFrame, &QToolButton::clicked, this, &CInstantToolBar::OnPrevFrame, Qt::DirectConnection);
    connect(m_nextFrame, &QToolButton::clicked, this, &CInstantToolBar::OnNextFrame, Qt::DirectConnection);
    connect(m_pause, &QToolButton::clicked, this, &CInstantToolBar::OnPause, Qt::DirectConnection);
    connect(m_save, &QToolButton::clicked, this, &CInstantToolBar::OnSave, Qt::DirectConnection);
    connect(m_quit, &QToolButton::clicked, this, &CInstantToolBar::OnQuit, Qt::DirectConnection);
    m_prevFrame->setToolTip(tr("Frame Backward"));
    m_nextFrame->setToolTip(tr("Frame Forward"));
    m_save->setToolTip(tr("Save InsPlay"));
    m_quit->setToolTip(tr("Close InsPlay"));
    // The passed label alone shows "position/length".
    m_total->hide();
    m_div->hide();
}

CInstantToolBar::~CInstantToolBar() = default;

void CInstantToolBar::SetWndIndex(int index)
{
    m_wndIndex = index;
}

void CInstantToolBar::StartUpdateTimer()
{
    if (m_timer)
        m_timer->start(kStatusIntervalMs);
}

bool CInstantToolBar::IsUpdateTimerActive() const
{
    return m_timer && m_timer->isActive();
}

void CInstantToolBar::ResetStatus()
{
    // The timer stops even when a label or the slider is missing; the rest then leaves the display
    // unchanged.
    m_timer->stop();
    if (!m_passed || !m_total || !m_slider)
        return;
    m_passed->setText(QStringLiteral("0"));
    m_total->setText(QStringLiteral("0"));
    // A 0..0 range, so any later value is clamped to 0 until UpdateStatus widens it.
    m_slider->setRange(0, 0);
    m_currentPos = 0;
    m_slider->setValue(0);
    if (m_pause)
        m_pause->setChecked(false);
}

void CInstantToolBar::UpdateStatus(const stInstantPlayInfo &info)
{
    // The mode is kept, because slot_SetInstantPos uses it to choose which length to divide by.
    m_frameMode = info.bFrameMode;
    int position = m_frameMode ? info.iCurrentFrame : info.iPlayedTime;
    int length = m_frameMode ? info.iTotalFrame : info.iTotalTime;
    // Negative values show as 0: played -4 of -10 seconds shows 00:00/00:00 with the slider at
    // 0..0.
    position = std::max(position, 0);
    length = std::max(length, 0);
    if (m_passed && m_total && m_slider) {
        const QString positionText = m_frameMode ? QString::number(position) : TimeText(position);
        const QString lengthText = m_frameMode ? QString::number(length) : TimeText(length);
        m_passed->setText(positionText + QLatin1Char('/') + lengthText);
        m_total->setText(lengthText);
        // The range first, so the value is not clamped to the old one.
        m_slider->setRange(0, length);
        // m_currentPos records the value the slider shows, so a slider move to that same value
        // sends nothing.
        m_currentPos = position;
        m_slider->setValue(position);
    }
    update();
}

void CInstantToolBar::SeekToBegin()
{
    Send(kSeek, 0.0f);
}

void CInstantToolBar::SetPaused(bool paused)
{
    if (!m_pause)
        return;
    m_pause->setChecked(paused);
    m_pause->setToolTip(paused ? tr("Play") : tr("Pause"));
    m_pause->update();
    // OnPause toggles on this flag, not on the button.
    m_paused = paused;
}

void CInstantToolBar::ShowBar()
{
    qDebug() << "show::class name:" << metaObject()->className();
    show();
}

void CInstantToolBar::HideBar()
{
    qDebug() << "hide::class name:" << metaObject()->className();
    hide();
}

// Non-const because the handler writes into the request, as it does for status.
void CInstantToolBar::SendRequest(stInstantRequst &request)
{
    request.iWndIndex = m_wndIndex;
    emit SigInstantToolBtns(request);
}

void CInstantToolBar::Send(int type, float position)
{
    stInstantRequst request(type);
    request.fPos = position;
    SendRequest(request);
}

void CInstantToolBar::slot_RequestUpdateStatus()
{
    stInstantRequst request(kStatus);
    SendRequest(request);
    // The result is read right after the emit, so it is only filled if the handler ran
    // synchronously.
    UpdateStatus(request.stInfo);
}

void CInstantToolBar::slot_SetInstantPos(int iPos)
{
    // Only UpdateStatus changes m_currentPos. Moves to 30 and then to 20 both seek, even with no
    // status update in between.
    if (iPos == m_currentPos)
        return;
    stInstantRequst status(kStatus);
    SendRequest(status);
    // The length comes from fresh status, but the mode is the one from the last UpdateStatus.
    const int length = m_frameMode ? status.stInfo.iTotalFrame : status.stInfo.iTotalTime;
    // Without a length there is no ratio to seek to.
    if (length <= 0)
        return;
    // The seek position is a ratio: 30 of 40 seconds gives 0.75, and frame 50 of 200 gives 0.25.
    const double whole = m_frameMode ? double(unsigned(length)) : double(length);
    Send(kSeek, float(double(iPos) / whole));
}

void CInstantToolBar::OnPrevFrame()
{
    // A frame step always leaves the replay paused and then refreshes the display.
    SetPaused(true);
    Send(kFrameBack);
    slot_RequestUpdateStatus();
}

void CInstantToolBar::OnNextFrame()
{
    SetPaused(true);
    Send(kFrameForward);
    slot_RequestUpdateStatus();
}

void CInstantToolBar::OnPause()
{
    // The button's own toggle from the click is overwritten by SetPaused.
    if (m_paused) {
        SetPaused(false);
        Send(kResume);
    } else {
        SetPaused(true);
        Send(kPause);
    }
    slot_RequestUpdateStatus();
}

void CInstantToolBar::OnSave()
{
    Send(kSave);
}

void CInstantToolBar::OnQuit()
{
    // Quit sends no status refresh, and the bar is left unpaused for the next replay.
    Send(kQuit);
    SetPaused(false);
}
