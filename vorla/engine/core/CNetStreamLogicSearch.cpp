// CNetStreamLogic: record search (commands 5 and 6). The slots run on the
// engine thread; the answer arrives as SDK message 20 or 22 (callbacks).
#include "CNetStreamLogic.h"

#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QDateTime>
#include <ctime>

namespace {

// Tag of this engine's log lines; kTimesModule tags the timing traces, which print clock() at the
// start of a search.
const char kModule[] = "CVorla";
const char kTimesModule[] = "OpCountTimes";
// The single text form, 24-hour with seconds, of every search bound and playback start built in
// this file.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Midnight of the given day in kTimeFormat. Paired with DayEnd it covers one whole day to the
// second.
QString DayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0, 0)).toString(kTimeFormat);
}

// The day's last whole second, 23:59:59, so the range stops before the next day's midnight.
QString DayEnd(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59)).toString(kTimeFormat);
}

} // namespace

// Starts a new playback. It settles the search range, binds the camera, writes the range into the
// bound channel, resets the play flags and starts the playBack timing. It then empties the record
// list and asks the SDK to search.
void CNetStreamLogic::slot_StartSearchRecord(stCameraInfo stParam, bool bMulti)
{
    // Taken on entry, so the total and preparation timers include this slot's own work.
    const uint64_t tick = win32::GetTickCount64();
    TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : StartSearchRecord:%d", "slot_StartSearchRecord", __LINE__,
               static_cast<int>(clock()));
    // Compared before bindCamera, while the old channel is still bound. Only a different serial
    // resets the corridor state to -1, which DoGetDevDetailInfo reads as not yet known.
    if (stParam.strDeviceSerial.toStdString() != GetBoundChannel().strDeviceSerial) {
        m_bDeviceChanged = true;
        m_iCorridorState = -1;
    }
    QString start = stParam.strStartTime;
    QString end = stParam.strEndTime;
    QString playBackStart;
    // Without a limit the caller's range is kept and only its empty ends become today's bounds.
    // With a limit, the limit's whole day is searched and playback starts at the limit. For
    // example, a limit at noon gives 00:00:00 to 23:59:59 of that day and a playback start at
    // 12:00:00.
    if (stParam.tLimitedEnd <= 0) {
        const QDate today = QDate::currentDate();
        if (start.isEmpty())
            start = DayStart(today);
        if (end.isEmpty())
            end = DayEnd(today);
    } else {
        const QDateTime limit = QDateTime::fromSecsSinceEpoch(stParam.tLimitedEnd);
        start = DayStart(limit.date());
        end = DayEnd(limit.date());
        playBackStart = limit.toString(kTimeFormat);
    }
    // The times are written after bindCamera, so the bound channel holds the range computed above.
    bindCamera(stParam);
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        m_bound.strStartTime = start;
        m_bound.strEndTime = end;
        // With no limit, the previous playback start stays in the bound channel.
        if (!playBackStart.isEmpty())
            m_bound.strPlayBackStart = playBackStart;
    }
    // Set whatever the serial check found, so the next refreshing detail request always fetches
    // again. Only the corridor reset depends on that check.
    m_bDeviceChanged = true;
    m_bMultiPreview = bMulti;
    m_bPlayRequested = true;
    m_bPlayerRefused = false;
    m_iPlaySpeed = 0;
    // OPER_PLAYBACK makes EndOperation, at the first picture, send the playBack statistics and the
    // started playback control.
    beginOperation(OPER_PLAYBACK, "回放总耗时", "回放前置耗时", tick);
    {
        // The SDK's thread may be filling the list.
        std::lock_guard<std::mutex> lock(m_recordMutex);
        m_vecRecord.clear();
        // Cleared and recorded under one lock, so the SDK's thread never sees the new start with
        // the old records.
        m_strSearchStart = start;
    }
    DoStartSearchRecord(stParam.iRecordType, start, end);
}

// Searches again on the bound channel without touching the play flags or timers. A day search
// replaces the bound range with the whole day that holds tPlayTime.
void CNetStreamLogic::slot_SearchRecord(RECORDTYPE enType, PLAYBACKTYPE enPtype, time_t tPlayTime)
{
    const stBoundChannel bound = GetBoundChannel();
    QString start = bound.strStartTime;
    QString end = bound.strEndTime;
    if (enPtype == PLAYBACKTYPE_DAY) {
        const QDate day = QDateTime::fromSecsSinceEpoch(tPlayTime).date();
        start = DayStart(day);
        end = DayEnd(day);
    }
    DoStartSearchRecord(enType, start, end);
}

// Reports search started before trying. It returns true only when the SDK start returns 0. A
// device class other than VEL_DEV or GB_CODE_DEV never calls the SDK, so it leaves -1 and takes
// the failure report.
bool CNetStreamLogic::DoStartSearchRecord(int recordType, const QString &start, const QString &end)
{
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        // The record type is stored on the bound channel, so reads of it give the type last
        // searched.
        m_bound.iRecordType = recordType;
    }
    m_iPlayModel = MODEL_PLAYBACK;
    nameDumpFile();
    if (!InitTesmarParam()) {
        stPlayResultParam failed(PLAYRESULT_SESSION_FAILED, m_iWndIndex, CTesmarWapper::Tesmar_GetLastErrorCode_SDK());
        Report(failed);
    }
    stPlayResultParam started(PLAYRESULT_SEARCH_STARTED, m_iWndIndex, 0);
    Report(started);
    const stBoundChannel bound = GetBoundChannel();
    int result = -1;
    if (bound.iDeviceClass == VEL_DEV || bound.iDeviceClass == GB_CODE_DEV) {
        // This timer is what buildStatistics reports as iInfoTime for playBack and preView.
        statStart(TIMER_QUALITY_OR_SEARCH, "搜索录像耗时");
        result = m_tesmar.Tesmar_StartSearchExtend_SDK(bound.strDeviceSerial, bound.iChannelNo, start.toStdString(),
                                                       end.toStdString(), recordType);
    }
    if (result == 0)
        return true;
    logLastError();
    stPlayResultParam failed(PLAYRESULT_SEARCH_FAILED, m_iWndIndex, CTesmarWapper::Tesmar_GetLastErrorCode_SDK());
    Report(failed);
    TRESSIC_LOGF(TRESSIC_ERROR, kModule, "search failed,serial:%s,channel:%d,class:%d", bound.strDeviceSerial.c_str(),
                 bound.iChannelNo, bound.iDeviceClass);
    return false;
}
