// CNetStreamLogic: timing of the play operations in stages and the page's
// statistics event sent at an operation's first picture. The stages are
// reached on the engine thread (slots), the SDK's data thread (header) and
// the player's thread (first picture); the statistics lock keeps the timers
// whole between them and is never held while a signal is emitted.
#include "CNetStreamLogic.h"

#include "CParamParse.h"

namespace {

// Usage ids of the statistics event.
constexpr int kUsageSingle = 30;
constexpr int kUsageMulti = 97;

struct KindRow {
    const char *text;
    bool searchOrQuality;
    bool preparation;
    bool getStream;
    bool decode;
};

// By operation kind: the kind text and the durations the event carries.
const KindRow kKinds[] = {
    {"playBack", true, true, true, true},       {"preView", true, true, true, true},
    {"setVideoLevel", false, true, true, true}, {"setPlayBackSpeed", false, false, true, false},
    {"seekPlayBack", false, true, true, true},
};

} // namespace

void CNetStreamLogic::beginOperation(int kind, const char *totalLabel, const char *preparationLabel, uint64_t tick)
{
    const stBoundChannel bound = GetBoundChannel();
    std::lock_guard<std::mutex> lock(m_statMutex);
    m_iOperKind = kind;
    m_timers[TIMER_TOTAL].BeginAt(totalLabel, bound.strDeviceSerial, bound.iChannelNo, tick);
    m_timers[TIMER_PREPARE].BeginAt(preparationLabel, bound.strDeviceSerial, bound.iChannelNo, tick);
}

void CNetStreamLogic::statStart(int timer, const char *label)
{
    const stBoundChannel bound = GetBoundChannel();
    std::lock_guard<std::mutex> lock(m_statMutex);
    m_timers[timer].Begin(label, bound.strDeviceSerial, bound.iChannelNo);
}

void CNetStreamLogic::statPrint(int timer)
{
    std::lock_guard<std::mutex> lock(m_statMutex);
    m_timers[timer].PrintCountTimes();
}

void CNetStreamLogic::statHeader()
{
    statPrint(TIMER_GET_STREAM);
    statStart(TIMER_DECODE, "解码耗时");
}

void CNetStreamLogic::statLiveStreamRequest()
{
    statPrint(TIMER_PREPARE);
    statPrint(TIMER_QUALITY_OR_SEARCH);
    statStart(TIMER_GET_STREAM, "预览取流耗时");
}

void CNetStreamLogic::statPlaybackStreamRequest()
{
    statPrint(TIMER_PREPARE);
    statStart(TIMER_GET_STREAM, "回放取流耗时");
}

int CNetStreamLogic::GetOperationKind() const
{
    return m_iOperKind;
}

void CNetStreamLogic::ResetOperationStatistics()
{
    stVideoInfoStream &block = m_stVideoInfo.stStream;
    block.iInfoTime = block.iLeadTime = block.iStreamTime = block.iDecodeTime = 0;
    block.iDeviceType = 0;
    block.iVideoLevel = -1;
    block.strDeviceModel.clear();
    block.strDeviceSerial.clear();
    block.strCameraNo.clear();
    block.iFunType = 0;
}

void CNetStreamLogic::EndOperation()
{
    QString json;
    int kind = -1;
    {
        std::lock_guard<std::mutex> lock(m_statMutex);
        m_timers[TIMER_DECODE].PrintCountTimes();
        m_timers[TIMER_TOTAL].PrintCountTimes();
        ResetOperationStatistics();
        kind = m_iOperKind.exchange(OPER_NONE);
        if (kind >= OPER_PLAYBACK && kind <= OPER_SEEK)
            json = buildStatistics(kind);
        for (int timer = TIMER_GET_STREAM; timer <= TIMER_TOTAL; ++timer)
            m_timers[timer].ClearSpendTime();
    }
    m_bMultiPreview = false;
    if (!json.isEmpty())
        emit sigPickJson(json);
    if (kind == OPER_PLAYBACK)
        SendPlaybackCtrl(PLAYBACK_CTRL_STARTED);
    else if (kind == OPER_SEEK)
        SendPlaybackCtrl(PLAYBACK_CTRL_SEEK_DONE);
}

QString CNetStreamLogic::buildStatistics(int kind)
{
    const KindRow &row = kKinds[kind];
    const stBoundChannel bound = GetBoundChannel();
    auto spent = [this](int timer) {
        int ms = 0;
        m_timers[timer].GetSpendTime(ms);
        return ms;
    };
    stVideoInfoStream &block = m_stVideoInfo.stStream;
    block.iDeviceType = bound.iDeviceClass == VEL_DEV ? 1 : bound.iDeviceClass == GB_CODE_DEV ? 2 : 0;
    block.strLqVersion = QString::fromStdString(m_strSdkVersion);
    block.strDeviceSerial = QString::fromStdString(bound.strDeviceSerial);
    block.strCameraNo = QString("%1").arg(bound.iChannelNo);
    block.strDeviceModel = bound.strDeviceModel;
    block.iFunType = m_iPlayModel;
    block.iVideoLevel = m_iVideoLevel;
    block.iInfoTime = row.searchOrQuality ? spent(TIMER_QUALITY_OR_SEARCH) : 0;
    block.iLeadTime = row.preparation ? spent(TIMER_PREPARE) : 0;
    // A speed change is timed by its own timer; it stands for the stream time.
    block.iStreamTime = row.getStream ? spent(kind == OPER_SPEED ? TIMER_SPEED : TIMER_GET_STREAM) : 0;
    block.iDecodeTime = row.decode ? spent(TIMER_DECODE) : 0;

    stVideoInfoCollection info = m_stVideoInfo;
    const int usage = m_bMultiPreview ? kUsageMulti : kUsageSingle;
    info.strLc = QString("9_4_%1").arg(usage, 4, 10, QChar('0'));
    info.strEty = "stream";
    info.strRt = QString::number(CurrentLocalDateTime().toMSecsSinceEpoch());
    info.strEt = row.text;
    return CParamParse::BuildFireVideoInfoCollection(info);
}

void CNetStreamLogic::SendPlaybackCtrl(int ctrlType)
{
    const stBoundChannel bound = GetBoundChannel();
    if (bound.strDeviceSerial.empty())
        return;
    stPlaybackCtrlInfo info;
    info.strDeviceSerial = QString::fromStdString(bound.strDeviceSerial);
    info.iChannelNo = bound.iChannelNo;
    info.strChannelId = bound.strChannelId;
    info.iCtrlType = ctrlType;
    info.tCurTime = m_tPlayTime;
    const QString json = CParamParse::BuildPlaybackCtrlCallback(info);
    if (!json.isEmpty())
        emit SigPlayBackCallBack(json);
}

void CNetStreamLogic::slot_ResolutionChange(int nWidth, int nHeight)
{
    m_iPictureWidth = nWidth;
    m_iPictureHeight = nHeight;
    // The stream's first picture (the stop of the last one forgot its size):
    // a seek's end still carries the time sought, later looks read the
    // picture's.
    EndOperation();
    {
        std::lock_guard<std::mutex> lock(m_playTimeMutex);
        m_bSeekTimeHeld = false;
    }
    emit sigSendMessage(1, m_iWndIndex, static_cast<long>((nWidth & 0xffff) | ((nHeight & 0xffff) << 16)));
}
