// Instant replay of the engine: its slots, the request slot with its request
// types, the sound hand-over, the data step that feeds the replay and the
// steps of a new play, a seek and the teardown.
#include "CInstancePlay.h"
#include "CNetStreamLogic.h"
#include "CPublicConfig.h"
#include "PictureFiles.h"
#include "QtQDownloadClass.h"
#include "ShowPopupTip.h"
#include "tressic/Tressic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <qwindowdefs.h>

// The save dialog lives with the widgets of the engine library.
QString ChooseInstantSavePath(WId surface, const QString &caption, const QString &proposed, const QString &filter);

namespace {

const char kModule[] = "CVorla";
// The dataType value that marks a stream header in feedInstantReplay.
constexpr int kDataHeader = 1;
// Seek distance for jumpPlayback: a moment of 1000 s jumps back to 990 s or forward to 1010 s.
constexpr int kJumpSeconds = 10;
constexpr int kSaveFailedTipMs = 3000;

// Values of stInstantRequst::iType handled by slot_HandleInstantRequest. Any other value falls to
// the default and is ignored.
enum InstantRequest {
    INSTANT_START = 1,
    INSTANT_PAUSE = 2,
    INSTANT_RESUME = 3,
    INSTANT_STOP = 4,
    INSTANT_PREV_FRAME = 5,
    INSTANT_NEXT_FRAME = 6,
    INSTANT_POSITION = 7,
    INSTANT_QUERY = 8,
    INSTANT_SAVE_AS = 9,
    INSTANT_REFRESH = 10
};
// iDirection values of an INSTANT_START request that seek the playback instead. A negative
// iDirection starts the replay.
enum JumpStep { JUMP_BACK = 0, JUMP_FORWARD = 1 };

std::mutex g_chooserMutex;
// Set through SetSavePathChooserForTest. While it is empty, chooseSavePath opens the dialog.
CNetStreamLogic::SavePathChooser g_chooser;

} // namespace

// Needs m_pInstant and m_pDavo to exist already. The instant signals use direct connections, so
// their slots run on whichever thread emits them.
void CNetStreamLogic::setUpInstantReplay()
{
    m_pInstantTimer = std::make_unique<QTimer>();
    connect(m_pInstantTimer.get(), &QTimer::timeout, this, &CNetStreamLogic::slot_InstantTimerUpdate);
    connect(m_pInstant.get(), &CInstancePlay::sig_InstantFileEnd, this, &CNetStreamLogic::slot_InstantFileEnd,
            Qt::DirectConnection);
    connect(m_pInstant.get(), &CInstancePlay::sig_InstantStop, this, &CNetStreamLogic::slot_StopInstantPlay,
            Qt::DirectConnection);
    connect(m_pInstant.get(), &CInstancePlay::sig_SaveFinished, this, &CNetStreamLogic::slot_SaveFinished,
            Qt::DirectConnection);
    // The replay's watermark follows the picture size.
    connect(
        m_pDavo, &CDavoCtrl::sigResolutionChange, m_pInstant.get(),
        [this](int width, int height) {
            m_pInstant->SetWatermarkInfo(CPublicConfig::GetInstance()->GetUserName().toStdString(), width, height);
        },
        Qt::DirectConnection);
}

void CNetStreamLogic::tearDownInstantReplay()
{
    // Disconnecting first means the stop below cannot call back into slot_StopInstantPlay or the
    // file-end and save slots. The copy tasks are waited for before the timer is dropped.
    disconnect(m_pInstant.get(), nullptr, this, nullptr);
    m_pInstant->StopInstantPlay();
    m_pInstant->WaitForCopyTasks();
    m_pInstantTimer.reset();
}

// Ownership is released here. The object is deleted at once when its thread is this one, is
// absent, or is not running, because there is no running loop to carry out deleteLater.
void CNetStreamLogic::handOverInstantReplay()
{
    // Its position timer and queued slot belong to its own thread, which may
    // be delivering to it now: an object is deleted only by its own thread.
    CInstancePlay *instant = m_pInstant.release();
    QThread *owner = instant->thread();
    if (owner == QThread::currentThread() || !owner || !owner->isRunning())
        delete instant;
    else
        instant->deleteLater();
}

CInstancePlay *CNetStreamLogic::GetInstantPlay()
{
    return m_pInstant.get();
}

QtQDownloadClass *CNetStreamLogic::GetQDownload()
{
    return m_pQDownload;
}

QTimer *CNetStreamLogic::GetInstantTimer()
{
    return m_pInstantTimer.get();
}

// Null data or a length of 0 or less is ignored.
void CNetStreamLogic::feedInstantReplay(int dataType, const char *data, int length)
{
    if (!data || length <= 0)
        return;
    if (m_iPlayModel == MODEL_LIVE) {
        // In live mode a header sets the conversion header with the stream key and clears the
        // buffer, and the header itself is not buffered. In playback the header is set with an
        // empty key and is also fed as data.
        if (dataType == kDataHeader) {
            m_pInstant->SetConvertHeader(std::string(data, static_cast<size_t>(length)),
                                         GetBoundChannel().strStreamKey);
            m_pInstant->ClearBuffer();
        } else {
            m_pInstant->InputData(data, length);
        }
        return;
    }
    if (dataType == kDataHeader)
        m_pInstant->SetConvertHeader(std::string(data, static_cast<size_t>(length)), std::string());
    m_pInstant->InputData(data, length);
}

// In playback the buffer is cleared and the timer stopped, even when no replay is running.
void CNetStreamLogic::resetInstantReplay()
{
    if (m_iPlayModel == MODEL_PLAYBACK)
        m_pInstant->ClearBufferStopTimer();
    // Only a running replay is stopped (and reported), so a new play does not
    // report the end of a replay that never ran.
    if (m_pInstant->IsInstantPlaying())
        slot_StopInstantPlay();
}

void CNetStreamLogic::clearInstantForSeek()
{
    m_pInstant->ClearBufferStopTimer();
}

// Only when the user wants sound: live sound is closed and the replay's sound opened, so only one
// of them plays.
void CNetStreamLogic::instantSoundHandOver()
{
    if (!GetSoundPreference())
        return;
    slot_CloseSound();
    m_pInstant->OpenInstantSound(true);
}

stInstantPlayInfo CNetStreamLogic::instantState()
{
    stInstantPlayInfo info;
    info.bPlaying = m_pInstant->IsInstantPlaying();
    info.bFrameMode = m_pInstant->IsFrameMode();
    info.bFileReady = m_pInstant->IsMarkFileReady();
    // The unsigned long getters are cast to int for the report.
    info.iPlayedTime = static_cast<int>(m_pInstant->GetPlayedTime());
    info.iTotalTime = static_cast<int>(m_pInstant->GetFileTime());
    info.iCurrentFrame = static_cast<int>(m_pInstant->GetCurrentFrameNum());
    info.iTotalFrame = static_cast<int>(m_pInstant->GetFileTotalFrames());
    return info;
}

void CNetStreamLogic::reportInstant(int code, bool withState)
{
    stPlayResultParam param(code, m_iWndIndex, 0);
    if (withState)
        param.stInstantInfo = instantState();
    Report(param);
}

// Starts with direction -1 and time 0. A report goes out only without a watermark: ANSWER_B when
// started, ANSWER_A when not.
bool CNetStreamLogic::slot_StartInstantPlay()
{
    instantSoundHandOver();
    const bool started = m_pInstant->StartInstantPlay(-1, 0, m_bWaterMark, GetBoundChannel().strStreamKey);
    if (!m_bWaterMark)
        reportInstant(started ? PLAYRESULT_INSTANT_ANSWER_B : PLAYRESULT_INSTANT_ANSWER_A, false);
    return started;
}

// Live sound is reopened before the stop, per the sound preference.
bool CNetStreamLogic::slot_StopInstantPlay()
{
    if (GetSoundPreference())
        slot_OpenSound();
    const bool stopped = m_pInstant->StopInstantPlay();
    // exchange(false) clears the flag, so playback resumes only once. A second stop in a row
    // reports plain STOPPED.
    if (m_iPlayModel == MODEL_PLAYBACK && m_bInstantInPlayback.exchange(false)) {
        slot_PlayBackResume();
        reportInstant(PLAYRESULT_INSTANT_STOPPED_RESUMED, false);
    } else {
        reportInstant(PLAYRESULT_INSTANT_STOPPED, false);
    }
    return stopped;
}

// Fired by m_pInstantTimer; each tick reports the position together with the full state.
void CNetStreamLogic::slot_InstantTimerUpdate()
{
    reportInstant(PLAYRESULT_INSTANT_POSITION, true);
}

void CNetStreamLogic::slot_SaveFinished()
{
    reportInstant(PLAYRESULT_INSTANT_SAVED, false);
}

void CNetStreamLogic::slot_InstantFileEnd()
{
    reportInstant(PLAYRESULT_INSTANT_END, false);
}

bool CNetStreamLogic::slot_InstantPlayPrevFrame()
{
    return m_pInstant->InstantPlayPrevFrame();
}

bool CNetStreamLogic::slot_InstantPlayNextFrame()
{
    return m_pInstant->InstantPlayNextFrame();
}

bool CNetStreamLogic::slot_SetInstantPlayPos(float fpos)
{
    return m_pInstant->SetInstantPlayPos(fpos);
}

bool CNetStreamLogic::slot_PauseInstantPlay(bool bPause)
{
    return m_pInstant->PauseInstantPlay(bPause);
}

bool CNetStreamLogic::slot_RefreshInstantPlay()
{
    return m_pInstant->RefreshInstantPlay();
}

unsigned long CNetStreamLogic::slot_GetInstantTotalFrame()
{
    return m_pInstant->GetFileTotalFrames();
}

unsigned long CNetStreamLogic::slot_GetInstantCurrentFrame()
{
    return m_pInstant->GetCurrentFrameNum();
}

unsigned long CNetStreamLogic::slot_GetInstantTotalTime()
{
    return m_pInstant->GetFileTime();
}

unsigned long CNetStreamLogic::slot_GetInstantCurrentTime()
{
    return m_pInstant->GetPlayedTime();
}

// when must be positive and earlier than now. The seek is queued through PushCommand, not run
// here.
void CNetStreamLogic::jumpPlayback(int step, time_t when)
{
    if (when <= 0 || when >= time(nullptr))
        return;
    // The seek of the playback bar, 10 s either side of the replayed moment.
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_SEEK;
    cmd.tStartTime = step == JUMP_BACK ? when - kJumpSeconds : when + kJumpSeconds;
    cmd.tEndTime = 0;
    cmd.iFlag = 0;
    PushCommand(cmd);
}

// The request is taken by reference, because INSTANT_QUERY writes the state back into the caller's
// struct.
void CNetStreamLogic::slot_HandleInstantRequest(stInstantRequst &stRequest)
{
    switch (stRequest.iType) {
    case INSTANT_START:
        if (stRequest.iDirection < 0) {
            // m_bInstantRequest is set before the start, so it stays true even when the start
            // fails. In playback, m_bInstantInPlayback is also set whatever the start's result.
            m_bInstantRequest = true;
            m_pInstant->SetPlayWnd(stRequest.hFishWnd);
            m_pInstant->SetModel(m_iPlayModel);
            // Here a successful start reports ANSWER_A and hands sound over only after the start;
            // a failed one reports ANSWER_B.
            if (m_pInstant->StartInstantPlay(stRequest.iDirection, m_tPlayTime, m_bWaterMark,
                                             GetBoundChannel().strStreamKey)) {
                instantSoundHandOver();
                reportInstant(PLAYRESULT_INSTANT_ANSWER_A, false);
            } else {
                reportInstant(PLAYRESULT_INSTANT_ANSWER_B, false);
            }
            if (m_iPlayModel == MODEL_PLAYBACK)
                m_bInstantInPlayback = true;
        } else if (stRequest.iDirection == JUMP_BACK || stRequest.iDirection == JUMP_FORWARD) {
            // iStepValue1 carries the replayed moment in seconds, used as time_t.
            jumpPlayback(stRequest.iDirection, static_cast<time_t>(stRequest.iStepValue1));
        }
        break;
    case INSTANT_PAUSE:
    case INSTANT_RESUME:
        m_pInstant->PauseInstantPlay(stRequest.iType == INSTANT_PAUSE);
        break;
    case INSTANT_STOP:
        if (GetSoundPreference())
            slot_OpenSound();
        // Sound is reopened even if the stop fails. Only a successful stop clears
        // m_bInstantRequest and reports.
        if (m_pInstant->StopInstantPlay()) {
            m_bInstantRequest = false;
            reportInstant(PLAYRESULT_INSTANT_STOPPED, false);
        }
        break;
    case INSTANT_PREV_FRAME:
    case INSTANT_NEXT_FRAME:
        // The step's result is ignored; the position is reported either way.
        stRequest.iType == INSTANT_PREV_FRAME ? m_pInstant->InstantPlayPrevFrame() : m_pInstant->InstantPlayNextFrame();
        reportInstant(PLAYRESULT_INSTANT_POSITION, true);
        break;
    case INSTANT_POSITION:
        // Position requests act only in live mode and are ignored in playback.
        if (m_iPlayModel == MODEL_LIVE) {
            m_pInstant->SetInstantPlayPos(stRequest.fPos);
            reportInstant(PLAYRESULT_INSTANT_POSITION, true);
        }
        break;
    case INSTANT_QUERY:
        stRequest.stInfo = instantState();
        break;
    case INSTANT_SAVE_AS:
        saveInstantAs();
        break;
    case INSTANT_REFRESH:
        m_pInstant->RefreshInstantPlay();
        break;
    default:
        break;
    }
}

// The chooser is copied under the lock and called outside it, so a slow dialog never holds
// g_chooserMutex. An empty result means no path was chosen.
QString CNetStreamLogic::chooseSavePath(const QString &proposed)
{
    SavePathChooser chooser;
    {
        std::lock_guard<std::mutex> lock(g_chooserMutex);
        chooser = g_chooser;
    }
    const QString caption = QCoreApplication::translate("CNetStreamLogic", "Save");
    const QString filter = "mp4 Files(*.mp4)";
    if (chooser)
        return chooser(caption, proposed, filter);
    return ChooseInstantSavePath(WId(GetBoundChannel().hPlayWnd), caption, proposed, filter);
}

void CNetStreamLogic::saveInstantAs()
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    // Proposes the channel name, passed through GetValidFileName, with ".mp4" added, inside the
    // last folder saved to.
    const QString name = GetValidFileName(QString("%1.mp4").arg(GetBoundChannel().strChannelName));
    const QString path = chooseSavePath(QDir(config->GetLastSavePath()).filePath(name));
    if (path.isEmpty())
        return;
    // A folder that cannot be written is not the next save's proposal.
    if (!m_pInstant->SaveInstantFile(path.toLocal8Bit().toStdString())) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "instant replay not saved to %s", path.toUtf8().constData());
        ShowFailureTip(QStringLiteral("保存失败，无法写入 %1").arg(QDir::toNativeSeparators(path)), kSaveFailedTipMs);
        return;
    }
    config->SetLastSavePath(QFileInfo(path).absolutePath());
}

void CNetStreamLogic::SetSavePathChooserForTest(SavePathChooser chooser)
{
    std::lock_guard<std::mutex> lock(g_chooserMutex);
    g_chooser = std::move(chooser);
}
