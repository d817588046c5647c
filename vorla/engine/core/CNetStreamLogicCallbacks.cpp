// CNetStreamLogic: the SDK's message and data callbacks and the stream rate
// meter. Both callbacks run on the SDK's threads; they never call the SDK
// wrapper (its free waits for them) and never stop the player while a lock is
// held (the player's stop waits for its own callbacks).
#include "CNetStreamLogic.h"

#include "CParamParse.h"
#include "tressic/Tressic.h"

#include <atomic>
#include <cstring>
#include <functional>

namespace {

const char kModule[] = "CVorla";

// SDK message types.
enum TesmarMsg {
    // The first three codes index the name and result tables in handleMessage directly, so
    // INS_PLAY_EXCEPTION, INS_PLAY_RECONNECT and INS_PLAY_RECONNECT_EXCEPTION must stay 0, 1 and
    // 2.
    INS_PLAY_EXCEPTION = 0,
    INS_PLAY_RECONNECT = 1,
    INS_PLAY_RECONNECT_EXCEPTION = 2,
    INS_PLAY_START = 3,
    INS_PLAY_STOP = 4,
    INS_PLAY_ARCHIVE_END = 5,
    // These three must stay consecutive: handleMessage subtracts INS_VOICETALK_START to index its
    // name and result tables, so START, STOP and EXCEPTION map to 0, 1 and 2.
    INS_VOICETALK_START = 16,
    INS_VOICETALK_STOP = 17,
    INS_VOICETALK_EXCEPTION = 18,
    INS_PTZCTRL_FAILED = 19,
    INS_RECORD_FILE = 20,
    INS_RECORD_SEARCH_FAILED = 22,
    INS_PLAY_ARCHIVE_EXCEPTION = 28,
    INS_PTZ_FAILED = 47,
};

// SDK data types.
constexpr int kDataHeader = 1;
// handleData compares the SDK's dataType with these: a header block is copied and opened by the
// player, and the first stream block starts the meter and the first-data work.
constexpr int kDataStream = 2;

// The meter keeps fewer seconds than this.
constexpr int kRateSeconds = 10;

// g_clockMutex guards g_localTime. g_hasLocalTime mirrors whether a test source is set, so the
// meter can skip the mutex and the local date on every block when none is.
std::mutex g_clockMutex;
std::function<QDateTime()> g_localTime;
std::atomic<bool> g_hasLocalTime{false};

// The meter's second; without a test clock no local time is built per block
// (a local second starts with the same epoch second).
qint64 CurrentSecond()
{
    // Without a test source the epoch second is used directly; with one, the source's local time
    // is turned back into epoch seconds.
    if (!g_hasLocalTime)
        return QDateTime::currentSecsSinceEpoch();
    return CNetStreamLogic::CurrentLocalDateTime().toSecsSinceEpoch();
}

} // namespace

// The first argument is ignored; user is the engine pointer given to the SDK, and a null user
// drops the message.
void CNetStreamLogic::Tesmar_MsgHandlerCB(const char *, int msgType, int errorCode, const char *info, void *user)
{
    if (auto *engine = static_cast<CNetStreamLogic *>(user))
        engine->handleMessage(msgType, errorCode, info);
}

// The return value is always 0, whether or not an engine was given.
int CNetStreamLogic::Tesmar_DataCB(int dataType, const char *data, int length, void *user)
{
    if (auto *engine = static_cast<CNetStreamLogic *>(user))
        engine->handleData(dataType, data, length);
    return 0;
}

// The switch changes the play state under m_engineMutex and only chooses a result; the recording
// and player stops and the report all happen after the lock is released.
void CNetStreamLogic::handleMessage(int msgType, int errorCode, const char *info)
{
    // The bound channel is copied once, so every log line in this call uses the same serial and
    // channel. serial points into this local copy and stays valid only for this call.
    const stBoundChannel bound = GetBoundChannel();
    const bool live = m_iPlayModel == MODEL_LIVE;
    const char *serial = bound.strDeviceSerial.c_str();
    const int index = m_iWndIndex;
    // The result starts as PLAYRESULT_NONE, and only cases that set a type are reported, so
    // unknown messages and the archive-timeout case stay silent.
    stPlayResultParam result(PLAYRESULT_NONE, index, errorCode);
    bool stopPlayer = false;
    switch (msgType) {
    case INS_PLAY_EXCEPTION:
    case INS_PLAY_RECONNECT:
    case INS_PLAY_RECONNECT_EXCEPTION: {
        static const char *const names[] = {"INS_PLAY_EXCEPTION", "INS_PLAY_RECONNECT", "INS_PLAY_RECONNECT_EXCEPTION"};
        static const int liveCodes[] = {PLAYRESULT_REALPLAY_EXCEPTION, PLAYRESULT_REALPLAY_RECONNECTING,
                                        PLAYRESULT_REALPLAY_RECONNECT_FAILED};
        static const int playbackCodes[] = {PLAYRESULT_PLAYBACK_EXCEPTION, PLAYRESULT_PLAYBACK_RECONNECTING,
                                            PLAYRESULT_PLAYBACK_RECONNECT_FAILED};
        std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
        TressicLog(TRESSIC_INFO, kModule, "%s,wnd:%d,serial:%s,chan:%d", names[msgType], index, serial,
                   bound.iChannelNo);
        m_iPlayState = STATE_CONNECTING;
        // The same msgType indexes both tables; for example INS_PLAY_RECONNECT (1) in playback
        // gives PLAYRESULT_PLAYBACK_RECONNECTING.
        result.enMsgType = live ? liveCodes[msgType] : playbackCodes[msgType];
        break;
    }
    case INS_PLAY_START: {
        std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
        TressicLog(TRESSIC_INFO, kModule, "INS_PLAY_START,wnd:%d,serial:%s,chan:%d,model:%d", index, serial,
                   bound.iChannelNo, static_cast<int>(m_iPlayModel));
        m_iPlayState = STATE_PLAYING;
        result.enMsgType = live ? PLAYRESULT_REALPLAY_STARTED : PLAYRESULT_PLAYBACK_STARTED;
        break;
    }
    case INS_PLAY_STOP: {
        // The state changes under the mutex; the player stops after it is released.
        std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
        TressicLog(TRESSIC_INFO, kModule, "INS_PLAY_STOP,wnd:%d,serial:%s,chan:%d,model:%d", index, serial,
                   bound.iChannelNo, static_cast<int>(m_iPlayModel));
        // m_bStopReported marks that the SDK itself said the play stopped.
        m_bStopReported = true;
        m_iPlayState = STATE_STOPPED;
        stopPlayer = true;
        result.enMsgType = live ? PLAYRESULT_REALPLAY_STOPPED : PLAYRESULT_PLAYBACK_STOPPED;
        break;
    }
    case INS_PLAY_ARCHIVE_END: {
        std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
        TressicLog(TRESSIC_INFO, kModule, "INS_PLAY_ARCHIVE_END,wnd:%d,serial:%s,chan:%d", index, serial,
                   bound.iChannelNo);
        // The end of an archive is reported without changing the play state.
        result.enMsgType = PLAYRESULT_PLAYBACK_END;
        break;
    }
    case INS_VOICETALK_START:
    case INS_VOICETALK_STOP:
    case INS_VOICETALK_EXCEPTION: {
        static const char *const names[] = {"INS_VOICETALK_START", "INS_VOICETALK_STOP", "INS_VOICETALK_EXCEPTION"};
        static const int codes[] = {PLAYRESULT_TALK_STARTED, PLAYRESULT_TALK_STOPPED, PLAYRESULT_TALK_EXCEPTION};
        const int which = msgType - INS_VOICETALK_START;
        std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
        TressicLog(TRESSIC_INFO, kModule, "%s,wnd:%d,serial:%s,chan:%d", names[which], index, serial, bound.iChannelNo);
        // Only START sets the talking flag; STOP and EXCEPTION both clear it.
        m_bTalking = msgType == INS_VOICETALK_START;
        result.enMsgType = codes[which];
        break;
    }
    // Both PTZ failure codes give one result, with no lock and no log.
    case INS_PTZCTRL_FAILED:
    case INS_PTZ_FAILED:
        result.enMsgType = PLAYRESULT_PTZ_FAILED;
        break;
    case INS_RECORD_FILE:
        TressicLog(TRESSIC_INFO, kModule, "INS_RECORD_FILE,wnd:%d,serial:%s,chan:%d", index, serial, bound.iChannelNo);
        // takeRecordList takes m_recordMutex itself and fills result with either the list or a
        // search failure.
        takeRecordList(info, result);
        break;
    case INS_RECORD_SEARCH_FAILED: {
        std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
        TressicLog(TRESSIC_INFO, kModule, "INS_RECORD_SEARCH_FAILED,wnd:%d,serial:%s,chan:%d", index, serial,
                   bound.iChannelNo);
        result.enMsgType = PLAYRESULT_SEARCH_FAILED;
        break;
    }
    case INS_PLAY_ARCHIVE_EXCEPTION: {
        std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
        TressicLog(TRESSIC_INFO, kModule, "INS_PLAY_ARCHIVE_EXCEPTION,wnd:%d,serial:%s,chan:%d,recive data timeout",
                   index, serial, bound.iChannelNo);
        // This case only logs; the result stays PLAYRESULT_NONE, so nothing is reported.
        break;
    }
    default:
        break;
    }
    // The recording stops outside the engine mutex: the converter's stop
    // waits for its output, which takes the record file's lock.
    if (stopPlayer && m_bRecording)
        DoStopRecord();
    // stopPlayer is set only by INS_PLAY_STOP, and the stop runs with no lock held.
    if (stopPlayer)
        m_pDavo->StopPlay();
    if (result.enMsgType != PLAYRESULT_NONE)
        Report(result);
}

// Replaces m_vecRecord with the SDK's list under m_recordMutex and fills result from it. A null
// info is parsed as an empty text.
void CNetStreamLogic::takeRecordList(const char *info, stPlayResultParam &result)
{
    statPrint(TIMER_QUALITY_OR_SEARCH);
    // Devices of class GB_CODE_DEV have their record entries merged while parsing.
    const bool merge = GetBoundChannel().iDeviceClass == GB_CODE_DEV;
    std::lock_guard<std::mutex> lock(m_recordMutex);
    // The old list is cleared first, so a failed parse never leaves the previous search's entries
    // behind.
    m_vecRecord.clear();
    if (!CParamParse::ParseRecordFileList(QString::fromUtf8(info ? info : ""), &m_vecRecord, merge)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "INS_RECORD_FILE,Sdk return Jsondata:%s", info ? info : "");
        // A list that does not parse ends the search as failed, so the page's search ends.
        m_vecRecord.clear();
        result.enMsgType = PLAYRESULT_SEARCH_FAILED;
        return;
    }
    // A search that finds nothing still finishes with one entry, whose strInfo is the text set by
    // SetSearchStartText.
    if (m_vecRecord.empty()) {
        stRecordFrame placeholder;
        placeholder.strInfo = m_strSearchStart;
        m_vecRecord.push_back(placeholder);
    }
    // The result gets its own copy of the list, so readers of the result never touch m_vecRecord
    // while it is under the mutex.
    result.vecRecordFrame = m_vecRecord;
    result.enMsgType = PLAYRESULT_SEARCH_FINISHED;
}

// Order per block: meter, then the player, then dump, recording and instant replay. A header the
// player refuses and every later non-header block stop before the dump and record steps.
void CNetStreamLogic::handleData(int dataType, const char *data, int length)
{
    // Every block is counted, refused ones too, but only once firstData has turned the meter on.
    UpdateStreamRate(length);
    if (dataType == kDataHeader) {
        // A copy: the SDK's buffer is gone once the callback returns.
        {
            std::lock_guard<std::mutex> lock(m_headerMutex);
            // A null data pointer stores an empty header instead of reading length bytes.
            m_strHeader.assign(data, data ? static_cast<size_t>(length) : 0);
        }
        statHeader();
        SetRecordHeader(data, length);
        // On failure the player's open error is reported once and the header goes no further.
        if (!m_pDavo->ReceiveStreamData(dataType, data, length, m_bMdetection, m_bIntelligent)) {
            playerRefused(m_pDavo->GetOpenError());
            return;
        }
        // A header the player accepts clears the refusal, so a new stream's blocks flow again.
        m_bPlayerRefused = false;
    } else if (m_bPlayerRefused) {
        // The player could not open this stream: its blocks show nothing.
        return;
    } else {
        // m_bFirstData is read here without the lock; firstData checks it again under
        // m_engineMutex, so its work runs once.
        if (dataType == kDataStream && !m_bFirstData)
            firstData();
        m_pDavo->ReceiveStreamData(dataType, data, length, m_bMdetection, m_bIntelligent);
    }
    dumpData(data, length);
    if (m_bRecording) {
        InputRecordData(dataType, data, length);
        dumpRecordData(data, length);
    } else {
        // When no recording is running, each block sets m_bRecordEnd.
        m_bRecordEnd = true;
    }
    feedInstantReplay(dataType, data, length);
}

// Runs on the SDK's data thread. The exchange makes the first refusal report and any later ones
// return at once, until an accepted header clears the flag.
void CNetStreamLogic::playerRefused(int playerCode)
{
    // Reported once per stream; the window keeps the player's reason (no
    // port, wrong stream key) instead of a stall or a reconnect loop.
    if (m_bPlayerRefused.exchange(true))
        return;
    const stBoundChannel bound = GetBoundChannel();
    TressicLog(TRESSIC_ERROR, kModule, "the player refused the stream, code:%d,wnd:%d,serial:%s,chan:%d", playerCode,
               static_cast<int>(m_iWndIndex), bound.strDeviceSerial.c_str(), bound.iChannelNo);
    // Clearing the request and setting m_iConnectChecks to -1 keeps the window in the failed state
    // rather than retrying.
    m_bPlayRequested = false;
    m_iConnectChecks = -1;
    SetPlayState(STATE_CONNECTING);
    const bool live = m_iPlayModel == MODEL_LIVE;
    stPlayResultParam failed(live ? PLAYRESULT_REALPLAY_START_FAILED : PLAYRESULT_PLAYBACK_FAILED, m_iWndIndex,
                             playerCode);
    Report(failed);
}

// Runs once per stream on the first stream block: it starts the meter, opens sound if preferred,
// requests device detail and a speed reapply, then marks the play as playing.
void CNetStreamLogic::firstData()
{
    std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
    if (m_bFirstData)
        return;
    m_bRateMeterOn = true;
    if (GetSoundPreference())
        OpenSound();
    RequestDevDetail(true);
    RequestSpeedReapply();
    // The flag is set after the side effects, all under m_engineMutex, so a concurrent caller
    // waits for them before seeing it.
    m_bFirstData = true;
    m_iConnectChecks = -1;
    m_iPlayState = STATE_PLAYING;
}

// Returns -1 while the meter is off, otherwise 0. Bytes are summed per second, and the rate is
// computed only when a block opens a new second, over all kept seconds, the new one included.
int CNetStreamLogic::UpdateStreamRate(int bytes)
{
    if (!m_bRateMeterOn)
        return -1;
    const qint64 second = CurrentSecond();
    auto it = m_rateSeconds.find(second);
    const bool newSecond = it == m_rateSeconds.end();
    if (newSecond)
        m_rateSeconds.emplace(second, bytes);
    else
        it->second += bytes;
    // At most kRateSeconds - 1 (9) seconds stay; the tenth drops the entry at begin().
    if (m_rateSeconds.size() >= kRateSeconds)
        m_rateSeconds.erase(m_rateSeconds.begin());
    // Blocks within a known second only add bytes; the shown rate changes once per second.
    if (!newSecond)
        return 0;
    double total = 0;
    for (const auto &entry : m_rateSeconds)
        total += entry.second;
    // Kilobits per second over the kept seconds: 9 seconds holding 115200 bytes give 115200 * 8 /
    // (9 * 1024) = 100.0.
    const double rate = m_rateSeconds.empty() ? 0.0 : total * 8 / (m_rateSeconds.size() * 1024.0);
    const int rate100 = static_cast<int>(rate * 100);
    // The rate is kept in hundredths as an integer, so 100.0 is stored as 10000 and m_dRateKbps
    // becomes 100.00.
    m_iMeasuredRate.exchange(rate100);
    m_dRateKbps = rate100 / 100.0;
    m_pDavo->SetStreamRate(m_dRateKbps);
    return 0;
}

double CNetStreamLogic::GetStreamRateKbps() const
{
    return m_dRateKbps;
}

// The source is copied under the mutex and called after release, so a slow source blocks neither
// the setter nor other readers.
QDateTime CNetStreamLogic::CurrentLocalDateTime()
{
    std::function<QDateTime()> source;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        source = g_localTime;
    }
    return source ? source() : QDateTime::currentDateTime();
}

void CNetStreamLogic::SetLocalTimeSourceForTest(std::function<QDateTime()> source)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // The flag is read before the move, which leaves source empty. An empty function turns the
    // test clock off.
    g_hasLocalTime = static_cast<bool>(source);
    g_localTime = std::move(source);
}

// Returns a copy taken under m_recordMutex, so the caller never sees a list that takeRecordList is
// still filling.
RecordFrameVector CNetStreamLogic::GetRecordList() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_vecRecord;
}

void CNetStreamLogic::SetSearchStartText(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_strSearchStart = text;
}

// Returns a copy of the last stream header, which is empty before any header arrives.
std::string CNetStreamLogic::GetStreamHeader() const
{
    std::lock_guard<std::mutex> lock(m_headerMutex);
    return m_strHeader;
}

void CNetStreamLogic::SetTalkOn(bool on)
{
    // Set directly here, and also by the voice-talk messages in handleMessage.
    m_bTalking = on;
}

bool CNetStreamLogic::IsTalkOn() const
{
    return m_bTalking;
}

bool CNetStreamLogic::IsWaterMark() const
{
    return m_bWaterMark;
}
