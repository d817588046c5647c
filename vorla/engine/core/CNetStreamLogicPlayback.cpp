// CNetStreamLogic: playback control (seek, start, stop, pause, resume,
// speed), the time the stream shows and the raw stream dump. Queued commands
// run on the engine thread; pause and resume run on the front end's thread
// (Sync signals) and the speed re-apply on the report thread, so they copy the
// bound channel under its lock and reach the session only through the
// wrapper's serialisation.
#include "CNetStreamLogic.h"

#include "CPublicConfig.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"
#include "win32/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>

namespace {

// Log module tag for the playback and stop messages in this file.
const char kModule[] = "CVorla";
// Separate log module tag, used for the seek-timing line and the record-end line.
const char kTimesModule[] = "OpCountTimes";
// Every start and end time this file builds or stores uses this text form, for example "2024-03-05
// 10:15:00".
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Gives the last second of the given day, so a range with no end runs to 23:59:59 of its start's
// day.
QString DayEndOf(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59)).toString(kTimeFormat);
}

} // namespace

// Maps the speed index kept in m_iPlaySpeed to the number the session call takes: indices 0 to 5
// give 1, 2, 4, 6, 8 and 10, and indices -1 to -4 give 3, 5, 7 and 9. For example, 2 gives 4 and
// -2 gives 5. Any other index gives 0.
int CNetStreamLogic::ToSdkPlaybackScale(int index)
{
    switch (index) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 6;
    case 4:
        return 8;
    case 5:
        return 10;
    case -1:
        return 3;
    case -2:
        return 5;
    case -3:
        return 7;
    case -4:
        return 9;
    default:
        return 0;
    }
}

// Opens a playback session for the bound channel's device class and returns the session call's
// result, where 0 means started. A class other than the two handled returns -1 without opening a
// session and without counting a stream request.
int CNetStreamLogic::startPlayBackRange(long window, const stBoundChannel &bound, const QString &start,
                                        const QString &end)
{
    if (bound.iDeviceClass == VEL_DEV) {
        statPlaybackStreamRequest();
        return m_tesmar.Tesmar_StartPlayBackEx_SDK(window, bound.strDeviceSerial, bound.iChannelNo, bound.strStreamKey,
                                                   start.toStdString(), end.toStdString());
    }
    if (bound.iDeviceClass == GB_CODE_DEV) {
        // This class's request carries the channel code and a time record that holds the channel's
        // record type, not the plain start and end strings.
        const auto record = CTesmarWapper::MakeTimeRecord(start.toStdString(), end.toStdString(), bound.iRecordType);
        statPlaybackStreamRequest();
        return m_tesmar.Tesmar_StartPlayBackNoCheck_SDK(window, bound.strDeviceSerial, bound.strChannelCode,
                                                        bound.iChannelNo, bound.strStreamKey, record);
    }
    return -1;
}

// Reports a failed restart through Report and the play state, not through the return value, which
// is true on every path.
bool CNetStreamLogic::DoSeekPlay(time_t start, time_t end)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "-----------------set seek time playback---------------");
    const QDateTime from = QDateTime::fromSecsSinceEpoch(start);
    const QString startText = from.toString(kTimeFormat);
    // An end of 0 means "to the end of the start's day". For example, a start at 10:15:00 with end
    // 0 gives the range 10:15:00 to 23:59:59 of that day.
    const QString endText = end != 0 ? QDateTime::fromSecsSinceEpoch(end).toString(kTimeFormat) : DayEndOf(from.date());
    {
        // The range is stored in the bound channel before the restart, so later copies from
        // GetBoundChannel (a resume from the shown time, a restart) see the sought range.
        std::lock_guard<std::mutex> lock(m_bindMutex);
        m_bound.strStartTime = startText;
        m_bound.strEndTime = endText;
    }
    {
        // The sequence number changes on every seek, and m_tPlayTime jumps to the sought second,
        // under the play-time lock, before any data of the new stream arrives.
        std::lock_guard<std::mutex> lock(m_playTimeMutex);
        m_bSeekTimeHeld = true;
        ++m_playTimeSeq;
        m_tPlayTime = start;
    }
    stPlayResultParam starting(PLAYRESULT_PLAYBACK_STARTING, m_iWndIndex, 0);
    Report(starting);
    // The player drops the old stream's pictures before the session is reopened on the new range.
    m_pDavo->StopPlay();
    // The window argument is 0 here; restartFromShownTime passes the bound window handle instead.
    const int result = startPlayBackRange(0, GetBoundChannel(), startText, endText);
    if (result != 0) {
        logLastError();
        const int code = CTesmarWapper::Tesmar_GetLastErrorCode_SDK();
        m_tesmar.Tesmar_StopPlayBackEx_SDK();
        stPlayResultParam failed(PLAYRESULT_PLAYBACK_FAILED, m_iWndIndex, code);
        Report(failed);
        // On failure the session is closed, the error code goes to the front end, and the window
        // waits as connecting.
        SetPlayState(STATE_CONNECTING);
    } else if (GetVolume() > 0) {
        // The player's stop took the sound down with the old stream: the new
        // stream's next block is first data again, and that opens the sound
        // when the user wants it. Nothing waits here, as every later command
        // of the window (a stop-all's among them) queues behind this one. A
        // muted window keeps its first data, so its status reads the shown
        // picture's time at once.
        m_bFirstData = false;
    }
    return true;
}

bool CNetStreamLogic::DoStartPlayBack(stCameraInfo)
{
    // The model is set before the start, so recordTime and later commands treat the window as
    // playback even when the start fails.
    m_iPlayModel = MODEL_PLAYBACK;
    stPlayResultParam starting(PLAYRESULT_PLAYBACK_STARTING, m_iWndIndex, 0);
    Report(starting);
    m_pDavo->StopPlay();
    const stBoundChannel bound = GetBoundChannel();
    const int result = startPlayBackRange(0, bound, bound.strStartTime, bound.strEndTime);
    if (result != 0) {
        logLastError();
        const int code = CTesmarWapper::Tesmar_GetLastErrorCode_SDK();
        m_tesmar.Tesmar_StopPlayBackEx_SDK();
        // The end-of-session step, so the session-open flag follows the session.
        endSession();
        stPlayResultParam failed(PLAYRESULT_PLAYBACK_FAILED, m_iWndIndex, code);
        Report(failed);
    }
    // Volume is set back to 0 whether or not the start succeeded.
    m_iVolume = 0;
    return result == 0;
}

bool CNetStreamLogic::DoStopPlayBack()
{
    // A running recording is stopped and reported before its stream ends.
    if (m_bRecording)
        DoStopRecord();
    // Data that still arrives does not count as the first data of a play.
    m_bFirstData = true;
    const int result = m_tesmar.Tesmar_StopPlayBackEx_SDK();
    SetPlayState(STATE_STOPPED);
    m_bPlayRequested = false;
    const stBoundChannel bound = GetBoundChannel();
    if (result != 0) {
        // After a failed stop, the first-data flag stays set only while the wrapper still holds a
        // session.
        m_bFirstData = m_tesmar.IsSessionHeld();
        TRESSIC_LOGF(TRESSIC_ERROR, kModule,
                     "--Quvex Stop playback Get Stream Failed--, channel name:%s,serial:%s,channel:%d,window:%d,"
                     "errcode:%d",
                     bound.strChannelName.toUtf8().constData(), bound.strDeviceSerial.c_str(), bound.iChannelNo,
                     static_cast<int>(m_iWndIndex), CTesmarWapper::Tesmar_GetLastErrorCode_SDK());
        return false;
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule,
                 "--Quvex Stop playback Get Stream success--, channel name:%s,serial:%s,channel:%d,window:%d",
                 bound.strChannelName.toUtf8().constData(), bound.strDeviceSerial.c_str(), bound.iChannelNo,
                 static_cast<int>(m_iWndIndex));
    // After a successful stop, data arriving later counts as first data again. The control signal
    // goes out only on this path.
    m_bFirstData = false;
    SendPlaybackCtrl(PLAYBACK_CTRL_STOPPED);
    return true;
}

bool CNetStreamLogic::DoPlayBackPause()
{
    // The session is paused first. Only the player's answer decides the result, and a refusal puts
    // the state back to playing.
    m_tesmar.Tesmar_PlayBackPause_SDK();
    const bool paused = m_pDavo->PausePlay();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "--------------调用回放暂停----------------");
    if (!paused) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "暂停回放失败，Tesmar_PlayBackPause调用失败:%s",
                     CTesmarWapper::GetLastErrorText().c_str());
        SetPlayState(STATE_PLAYING);
        return false;
    }
    // A pause raised through SetInstantFlags goes without the paused report, but still changes the
    // state and sends the control signal.
    if (!m_bInstantPaused) {
        stPlayResultParam param(PLAYRESULT_PLAYBACK_PAUSED, m_iWndIndex, 0);
        Report(param);
    }
    SetPlayState(STATE_PAUSED);
    SendPlaybackCtrl(PLAYBACK_CTRL_PAUSED);
    return true;
}

bool CNetStreamLogic::DoPlayBackResume()
{
    m_tesmar.Tesmar_PlayBackResume_SDK();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "---------------调用回放恢复---------------");
    // When the player will not simply resume, the stream is reopened from the picture's shown
    // time. Only when both fail does the window stay paused.
    if (!m_pDavo->RefusePlay() && !restartFromShownTime()) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "恢复回放失败，Tesmar_PlayBackResume调用失败:%s",
                     CTesmarWapper::GetLastErrorText().c_str());
        SetPlayState(STATE_PAUSED);
        return false;
    }
    m_bInstantPlaying = false;
    // The exchange clears the instant-pause mark in the same step that tests it, so a resume after
    // an instant pause is not reported.
    if (m_bInstantPaused.exchange(false) == false) {
        stPlayResultParam param(PLAYRESULT_PLAYBACK_RESUMED, m_iWndIndex, 0);
        Report(param);
    }
    SetPlayState(STATE_PLAYING);
    SendPlaybackCtrl(PLAYBACK_CTRL_RESUMED);
    return true;
}

bool CNetStreamLogic::restartFromShownTime()
{
    // Without a shown time there is nothing to restart from: an unset time
    // would restart the recording at 1970 or at the day's start.
    int shown[6] = {};
    if (!GetCurrentOsdTime(shown))
        return false;
    // Fields that make no real date or time, such as a month of 0, leave the QDateTime invalid,
    // and the restart is refused.
    const QDateTime at(QDate(shown[0], shown[1], shown[2]), QTime(shown[3], shown[4], shown[5]));
    if (!at.isValid())
        return false;
    const QString start = at.toString(kTimeFormat);
    const QString end = DayEndOf(at.date());
    const stBoundChannel bound = GetBoundChannel();
    if (bound.iDeviceClass == GB_CODE_DEV)
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "start playback channel name:%s,serial:%s,channel:%d,window:%d",
                     bound.strChannelName.toUtf8().constData(), bound.strDeviceSerial.c_str(), bound.iChannelNo,
                     static_cast<int>(m_iWndIndex));
    return startPlayBackRange(static_cast<long>(bound.hPlayWnd), bound, start, end) == 0;
}

bool CNetStreamLogic::SetPlayBackScale(int index)
{
    // Speed changes only while playing. In any other state the front end gets a speed-not-set
    // report, and nothing is sent to the session.
    if (m_iPlayState != STATE_PLAYING) {
        stPlayResultParam param(PLAYRESULT_SPEED_NOT_SET, m_iWndIndex, 0);
        Report(param);
        return false;
    }
    m_iOperKind = OPER_SPEED;
    int shown[6] = {};
    // The result is ignored: on failure the array holds the last time that was shown, or stays
    // zero when no time has been shown yet.
    GetCurrentOsdTime(shown);
    {
        const stBoundChannel bound = GetBoundChannel();
        std::lock_guard<std::mutex> lock(m_statMutex);
        // The speed timer runs under the stat lock. It is printed only when the player accepts the
        // speed, and cleared on both paths.
        m_timers[TIMER_SPEED].Begin("设置回放速度耗时", bound.strDeviceSerial, bound.iChannelNo);
    }
    m_tesmar.Tesmar_SetPlayBackScale_SDK(ToSdkPlaybackScale(index), shown[0], shown[1], shown[2], shown[3], shown[4],
                                         shown[5]);
    CTesmarWapper::Tesmar_GetLastErrorCode_SDK();
    const bool ok = m_pDavo->SetPlaybackSpeed(index);
    if (ok) {
        // The index is stored, not the session's scale number, so GetPlaySpeed returns the index.
        m_iPlaySpeed = index;
        {
            std::lock_guard<std::mutex> lock(m_statMutex);
            m_timers[TIMER_SPEED].PrintCountTimes();
        }
        EndOperation();
    }
    std::lock_guard<std::mutex> lock(m_statMutex);
    m_timers[TIMER_SPEED].ClearSpendTime();
    return ok;
}

// Fills out with year, month, day, hour, minute and second, and caches them under the stat lock.
bool CNetStreamLogic::GetCurrentOsdTime(int out[6])
{
    if (!out)
        return false;
    int shown[6] = {};
    bool delivered = false;
    // For this device class the time comes from the player's on-screen time; other classes ask the
    // session.
    if (GetBoundChannel().iDeviceClass == VEL_DEV) {
        DAVO_SYSTEM_TIME time = {};
        if (m_pDavo->GetOsdTime(time)) {
            const int fields[6] = {time.nYear, time.nMonth, time.nDay, time.nHour, time.nMinute, time.nSecond};
            std::copy(fields, fields + 6, shown);
            delivered = true;
        }
    } else {
        delivered = m_tesmar.Tesmar_GetOSDTime_SDK(shown) == 0;
    }
    if (delivered) {
        std::copy(shown, shown + 6, out);
        std::lock_guard<std::mutex> lock(m_statMutex);
        std::copy(shown, shown + 6, m_lastShownTime);
        return true;
    }
    // The speed call still sends the last time that was shown.
    std::lock_guard<std::mutex> lock(m_statMutex);
    // A cached year of 0 means no time was ever shown, and then out is left untouched.
    if (m_lastShownTime[0] != 0)
        std::copy(m_lastShownTime, m_lastShownTime + 6, out);
    return false;
}

// Returns the index last accepted by the player, reset to 0 by a stop whose flag value has bit 0
// clear.
int CNetStreamLogic::GetPlaySpeed() const
{
    return m_iPlaySpeed;
}

void CNetStreamLogic::SetInstantFlags(bool playing, bool paused)
{
    m_bInstantPlaying = playing;
    m_bInstantPaused = paused;
}

QByteArray CNetStreamLogic::MakeDumpFileName(const QByteArray &serial, int channel)
{
    QByteArray name = serial;
    // Separators are removed from the serial. For example, serial "AB:12/3" on channel 4 gives
    // "All_AB123_4.mp4" in the application folder.
    name.replace(":", "").replace("/", "").replace("\\", "");
    const QDir folder(QString::fromStdString(win32::GetAppDir()));
    const QString path = folder.absoluteFilePath(QString("All_%1_%2.mp4").arg(QString::fromUtf8(name)).arg(channel));
    // The page's serial must not lead the dump out of the application folder.
    if (QFileInfo(path).absolutePath() != folder.absolutePath() || name == "." || name == "..")
        return QByteArray();
    // An empty result turns the dump off in nameDumpFile.
    return QDir::cleanPath(path).toUtf8();
}

void CNetStreamLogic::AppendDumpData(const QByteArray &file, const char *data, int length)
{
    // Each call opens the file, appends, flushes and closes it again. Bad input or a file that
    // will not open is dropped without notice.
    if (file.isEmpty() || !data || length <= 0)
        return;
    QFile out(QString::fromUtf8(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    out.write(data, length);
    out.flush();
}

void CNetStreamLogic::nameDumpFile()
{
    const stBoundChannel bound = GetBoundChannel();
    QByteArray name;
    // Outside the debug switch the name stays empty, which also turns the dump off.
    if (CPublicConfig::GetInstance()->IsDebugSwitch())
        name = MakeDumpFileName(QByteArray::fromStdString(bound.strDeviceSerial), bound.iChannelNo);
    std::lock_guard<std::mutex> lock(m_dumpMutex);
    m_dumpFile = name;
    m_bDumpOn = !name.isEmpty();
}

void CNetStreamLogic::dumpData(const char *data, int length)
{
    // The flag is checked without the lock; the name is copied under the lock so no file write
    // happens while the lock is held.
    if (!m_bDumpOn)
        return;
    QByteArray file;
    {
        std::lock_guard<std::mutex> lock(m_dumpMutex);
        file = m_dumpFile;
    }
    AppendDumpData(file, data, length);
}

void CNetStreamLogic::dumpRecordData(const char *data, int length)
{
    // The first block after the record-end mark is logged with the player's remaining buffer, and
    // gets the record header written before it.
    const bool first = m_bRecordEnd.exchange(false);
    if (first)
        TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : qxw SUBTOOL_RECORD_E End %d", "handleData", __LINE__,
                   m_pDavo ? m_pDavo->GetSourceBufferRemain() : 0);
    if (!m_bDumpOn)
        return;
    QByteArray file;
    {
        std::lock_guard<std::mutex> lock(m_dumpMutex);
        file = m_dumpFile;
    }
    if (file.isEmpty())
        return;
    // Record data goes to a sibling file whose name has "1" appended, for example
    // "All_AB123_4.mp41".
    file += '1';
    if (first) {
        std::lock_guard<std::mutex> lock(m_recordHeaderMutex);
        AppendDumpData(file, m_szRecordHeader, int(m_recordHeaderLength));
    }
    AppendDumpData(file, data, length);
}

QByteArray CNetStreamLogic::GetDumpFileName() const
{
    std::lock_guard<std::mutex> lock(m_dumpMutex);
    return m_dumpFile;
}

void CNetStreamLogic::slot_StartPlayBack(stCameraInfo stParam)
{
    // The play is marked requested and not refused even when the start fails.
    ResetForNewPlay(true);
    DoStartPlayBack(stParam);
    m_bPlayRequested = true;
    m_bPlayerRefused = false;
}

void CNetStreamLogic::slot_StopPlayBack(bool bClearData, int nValue)
{
    // Bit 0 of nValue keeps the speed: 1 keeps it, while 0 or 2 sets it back to 0.
    if ((nValue & 1) == 0)
        m_iPlaySpeed = 0;
    // An exception from the stop is logged and swallowed, so the reset and the end-of-session step
    // still run.
    try {
        DoStopPlayBack();
    } catch (...) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "DoStopPlayBack faield");
    }
    ResetForNewPlay(bClearData);
    endSession();
}

bool CNetStreamLogic::slot_PlayBackPause()
{
    return DoPlayBackPause();
}

bool CNetStreamLogic::slot_PlayBackResume()
{
    return DoPlayBackResume();
}

bool CNetStreamLogic::slot_SetPlayBackScale(int iScale)
{
    return SetPlayBackScale(iScale);
}

bool CNetStreamLogic::slot_SeekPlayByTime(time_t startTime, time_t endTime, long iFlag)
{
    // The tick is taken before logging, so the seek timing covers the whole command.
    const uint64_t tick = win32::GetTickCount64();
    TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : SeekPlayByTime:%d", "slot_SeekPlayByTime", __LINE__,
               static_cast<int>(clock()));
    // A flag of 0 skips the seek timing but still seeks.
    if (iFlag != 0)
        beginOperation(OPER_SEEK, "回放定位总耗时", "回放定位前置耗时", tick);
    m_bPlayRequested = true;
    m_bPlayerRefused = false;
    clearInstantForSeek();
    return DoSeekPlay(startTime, endTime);
}

bool CNetStreamLogic::slot_SyncStop()
{
    // Unlike slot_StopPlayBack, this clears the data first, leaves the speed alone and skips the
    // end-of-session step.
    ResetForNewPlay(true);
    return DoStopPlayBack();
}
