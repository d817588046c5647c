// Play-state notifications, channel and video logs, playback control
// reports and usage statistics.
#include "CParamParse.h"

#include "CPublicConfig.h"
#include "ParseHelpers.h"

namespace {

QString PlayModeText(int playMode)
{
    // 0 is preview, 1 is playback, and every other value is sent as "default".
    switch (playMode) {
    case 0:
        return QStringLiteral("preview");
    case 1:
        return QStringLiteral("playback");
    default:
        return QStringLiteral("default");
    }
}

QString EventCode(int number)
{
    // The number is padded with zeros to at least four digits: 7 gives "9_4_0007", while 12345
    // gives "9_4_12345".
    return QStringLiteral("9_4_%1").arg(number, 4, 10, QLatin1Char('0'));
}

bool ChangeLogOn()
{
    // The setting is read from the shared config on every build, so a change takes effect with the
    // next event.
    return CPublicConfig::GetInstance()->IsSupportChangLog();
}

bool PickOn()
{
    return CPublicConfig::GetInstance()->IsSupportPick();
}

// The top members shared by the three statistics forms.
QJsonObject StatisticsTop(const QString &lc, const QString &ety, const QString &rt, const QString &et,
                          const QJsonObject &biz)
{
    // Each of the three forms adds its own members on top of these; only the collection and pick
    // forms add "v".
    QJsonObject top;
    top.insert(QStringLiteral("lc"), lc);
    top.insert(QStringLiteral("ety"), ety);
    top.insert(QStringLiteral("rt"), rt);
    top.insert(QStringLiteral("et"), et);
    top.insert(QStringLiteral("biz"), biz);
    return top;
}

// A "NotifyEvent" whose arguments hold one object under its kind.
QString NotifyEvent(const QString &kind, const QJsonObject &body)
{
    // The body is nested under its kind, so the event's arguments look like {"TalkStatus": {...}}.
    QJsonObject args;
    args.insert(kind, body);
    return CParamParse::BuildWebEvent(QStringLiteral("NotifyEvent"), args);
}

} // namespace

QString CParamParse::BuildNotifyEventOrders(QString startTime, QString endTime, QString channelId)
{
    // Both times must read as local time; if either does not, no event is built and an empty
    // string is returned.
    const auto start = webproto::LocalTimeSeconds(startTime);
    const auto end = webproto::LocalTimeSeconds(endTime);
    if (!start || !end)
        return QString();
    QJsonObject orders;
    // The seconds are widened to qlonglong before multiplying, so 1700000000 s becomes
    // "1700000000000" without overflow.
    orders.insert(QStringLiteral("startTime"), QString::number(static_cast<qlonglong>(*start) * 1000));
    orders.insert(QStringLiteral("endTime"), QString::number(static_cast<qlonglong>(*end) * 1000));
    orders.insert(QStringLiteral("channelId"), channelId);
    return NotifyEvent(QStringLiteral("EventOrders"), orders);
}

QString CParamParse::BuildNotifyPlayKeepLive(const stPlayResultParam &result)
{
    QJsonObject live;
    // The channel id is taken from the device detail's strExtra2.
    live.insert(QStringLiteral("channelId"), result.stDevDetail.strExtra2);
    live.insert(QStringLiteral("DevSerial"), result.stDevDetail.strDevSerial);
    live.insert(QStringLiteral("ChannelNo"), result.stDevDetail.iChannelNo);
    live.insert(QStringLiteral("index"), result.iWndIndex);
    // The play mode is sent as the raw number here, where the log-based events send its name.
    live.insert(QStringLiteral("playMode"), result.iParam);
    return NotifyEvent(QStringLiteral("PlayKeepLive"), live);
}

QString CParamParse::BuildNotifyPlayEvent(const ST_VIDEO_LOG &log)
{
    // Unlike the other notifications, these fields go straight into the arguments and are not
    // nested under a kind.
    QJsonObject args;
    args.insert(QStringLiteral("channelId"), log.channelId);
    args.insert(QStringLiteral("index"), log.index);
    args.insert(QStringLiteral("playMode"), PlayModeText(log.playMode));
    return BuildWebEvent(QStringLiteral("NotifyEvent"), args);
}

// "PlaySucess" is the kind name exactly as it is sent.
QString CParamParse::BuildNotifyPlaySucess(const ST_VIDEO_LOG &log)
{
    QJsonObject success;
    success.insert(QStringLiteral("channelId"), log.channelId);
    success.insert(QStringLiteral("index"), log.index);
    success.insert(QStringLiteral("playMode"), PlayModeText(log.playMode));
    return NotifyEvent(QStringLiteral("PlaySucess"), success);
}

QString CParamParse::BuildNotifyTalkStatus(const ST_VIDEO_LOG &log)
{
    QJsonObject talk;
    talk.insert(QStringLiteral("channelId"), log.channelId);
    talk.insert(QStringLiteral("index"), log.index);
    talk.insert(QStringLiteral("optResult"), log.optResult);
    talk.insert(QStringLiteral("ChannelNo"), log.channelNo);
    talk.insert(QStringLiteral("DevSerial"), log.devSerial);
    return NotifyEvent(QStringLiteral("TalkStatus"), talk);
}

QString CParamParse::BuildPlayChannelChanged(const ST_VIDEO_LOG &log)
{
    // With the change log off, an empty string is returned.
    if (!ChangeLogOn())
        return QString();
    QJsonObject args;
    args.insert(QStringLiteral("channelId"), log.channelId);
    args.insert(QStringLiteral("playMode"), PlayModeText(log.playMode));
    return BuildWebEvent(QStringLiteral("PlayChannelChanged"), args);
}

QString CParamParse::BuildFireVideoEventLog(const stVideoEventLog &log)
{
    if (!ChangeLogOn())
        return QString();
    // Only recordings (1) and downloads (2) carry a period.
    const bool timed = log.logType == 1 || log.logType == 2;
    QJsonObject args;
    args.insert(QStringLiteral("deviceSerial"), log.deviceSerial);
    args.insert(QStringLiteral("channelNo"), log.channelNo);
    args.insert(QStringLiteral("channelId"), log.channelId);
    args.insert(QStringLiteral("logType"), log.logType);
    args.insert(QStringLiteral("startTime"), timed ? log.startTime : QString());
    args.insert(QStringLiteral("endTime"), timed ? log.endTime : QString());
    return BuildWebEvent(QStringLiteral("FireVideoEventLog"), args);
}

QString CParamParse::BuildPlaybackCtrlCallback(stPlaybackCtrlInfo info)
{
    QJsonObject args;
    args.insert(QStringLiteral("deviceSerial"), info.strDeviceSerial);
    args.insert(QStringLiteral("channelNo"), info.iChannelNo);
    args.insert(QStringLiteral("channelId"), info.strChannelId);
    args.insert(QStringLiteral("ctrlType"), info.iCtrlType);
    // The current time is sent as decimal text, not as a JSON number.
    args.insert(QStringLiteral("curTime"), QStringLiteral("%1").arg(static_cast<qlonglong>(info.tCurTime)));
    return BuildWebEvent(QStringLiteral("PlaybackCtrlCallback"), args);
}

QString CParamParse::BuildFireVideoInfoCollection(stVideoInfoCollection info)
{
    if (!PickOn())
        return QString();
    const stVideoInfoStream &s = info.stStream;
    QJsonObject biz;
    biz.insert(QStringLiteral("lq_version"), s.strLqVersion);
    biz.insert(QStringLiteral("ocx_version"), ProgramVersion());
    biz.insert(QStringLiteral("term_type"), s.iTermType);
    biz.insert(QStringLiteral("video_level"), s.iVideoLevel);
    biz.insert(QStringLiteral("device_type"), s.iDeviceType);
    biz.insert(QStringLiteral("device_model"), s.strDeviceModel);
    biz.insert(QStringLiteral("device_serial"), s.strDeviceSerial);
    biz.insert(QStringLiteral("device_camera_no"), s.strCameraNo);
    // fun_type 0 is sent as 10 and 1 as 20; any other value leaves "fun_type" out.
    if (s.iFunType == 0)
        biz.insert(QStringLiteral("fun_type"), 10);
    else if (s.iFunType == 1)
        biz.insert(QStringLiteral("fun_type"), 20);
    biz.insert(QStringLiteral("info_time"), s.iInfoTime);
    biz.insert(QStringLiteral("lead_time"), s.iLeadTime);
    biz.insert(QStringLiteral("stream_time"), s.iStreamTime);
    biz.insert(QStringLiteral("decode_time"), s.iDecodeTime);
    QJsonObject top = StatisticsTop(info.strLc, info.strEty, info.strRt, info.strEt, biz);
    top.insert(QStringLiteral("v"), info.strV);
    return BuildWebEvent(QStringLiteral("FireVideoInfoCollection"), top);
}

QString CParamParse::BuildFireVideoInfoError(stVideoInfoCollection info)
{
    // Like the collection form, this is built only while pick statistics are on, and it is sent
    // under the same event name.
    if (!PickOn())
        return QString();
    const stVideoInfoError &e = info.stError;
    QJsonObject biz;
    biz.insert(QStringLiteral("error_code"), e.iErrorCode);
    biz.insert(QStringLiteral("error_msg"), e.strErrorMsg);
    biz.insert(QStringLiteral("channel_no"), e.iChannelNo);
    biz.insert(QStringLiteral("device_model"), e.strDeviceModel);
    biz.insert(QStringLiteral("device_serial"), e.strDeviceSerial);
    biz.insert(QStringLiteral("lq_sdk_version"), e.strSdkVersion);
    biz.insert(QStringLiteral("play_type"), e.iPlayType);
    return BuildWebEvent(QStringLiteral("FireVideoInfoCollection"),
                         StatisticsTop(info.strLc, info.strEty, info.strRt, info.strEt, biz));
}

QString CParamParse::BuildFirePickInfo(const stPickInfo &pick)
{
    if (!PickOn())
        return QString();
    // A pick carries an empty biz object, and its lc is formed from the pick id.
    QJsonObject top = StatisticsTop(EventCode(pick.id), pick.ety, pick.rt, pick.et, QJsonObject());
    top.insert(QStringLiteral("v"), pick.v);
    return BuildWebEvent(QStringLiteral("FireVideoInfoCollection"), top);
}
