// Live-view, playback and pool-play arguments.
#include "CParamParse.h"

#include "CTimePrint.h"
#include "ParseHelpers.h"

#include "win32/Clock.h"

#include <QJsonValue>

namespace {

// The validate code is the stream key; it arrives encrypted unless the page
// says otherwise.
QString ReadValidateCode(const QJsonObject &data)
{
    const QString code = ReadString(data, QStringLiteral("validateCode"), QString());
    if (ReadInt(data, QStringLiteral("codeIsEncrypt"), 1) != 0)
        return CParamParse::DecryptValue(code);
    return code;
}

int ParseTick()
{
    return static_cast<int>(win32::GetTickCount64());
}

} // namespace

bool CParamParse::ParsePreviewParam(QString arguments, stCameraInfo *camera)
{
    CTimePrint timing(__LINE__, "CParamParse::ParsePreviewParam", "ZLEM", 0);
    if (!camera)
        return false;
    QJsonObject data;
    if (!webproto::ReadResponseData(arguments, data))
        return false;

    stCameraInfo &c = *camera;
    c.strStoreName = ReadString(data, QStringLiteral("storeName"), QString());
    c.strDeviceSerial = ReadString(data, QStringLiteral("deviceSerial"), QString());
    c.iChannelNo = ReadInt(data, QStringLiteral("channelNo"), 0);
    c.strChannelName = ReadString(data, QStringLiteral("channelName"), QString());
    c.strChannelId = ReadString(data, QStringLiteral("channelId"), QString());
    c.strStoreId = ReadString(data, QStringLiteral("storeId"), QString());
    c.iDeviceType = ReadInt(data, QStringLiteral("deviceType"), 0);
    c.strDeviceType = ReadString(data, QStringLiteral("deviceType"), QString());
    c.strDeviceModel = ReadString(data, QStringLiteral("deviceModel"), QString());
    c.bIsEncrypt = ReadInt(data, QStringLiteral("isEncrypt"), 0) != 0;
    c.strValidateCode = ReadValidateCode(data);
    c.strChannelCode = ReadString(data, QStringLiteral("channelCode"), QString());
    c.iDeviceClass = webproto::DecimalTextToInt(ReadString(data, QStringLiteral("deviceClass"), QString()));
    c.iParseTick = ParseTick();
    return true;
}

bool CParamParse::ParsePlaybackParam(QString arguments, stCameraInfo *camera)
{
    if (!camera)
        return false;
    QJsonObject data;
    if (!webproto::ReadResponseData(arguments, data))
        return false;

    stCameraInfo &c = *camera;
    c.strStoreName = ReadString(data, QStringLiteral("storeName"), QString());
    c.strStoreId = ReadString(data, QStringLiteral("storeId"), QString());
    c.strDeviceSerial = ReadString(data, QStringLiteral("deviceSerial"), QString());
    c.iDeviceType = ReadInt(data, QStringLiteral("deviceType"), 0);
    c.iChannelNo = ReadInt(data, QStringLiteral("channelNo"), 0);
    c.strChannelName = ReadString(data, QStringLiteral("channelName"), QString());
    c.strChannelId = ReadString(data, QStringLiteral("channelId"), QString());
    c.strDeviceModel = ReadString(data, QStringLiteral("deviceModel"), QString());
    c.strStartTime = ReadString(data, QStringLiteral("startTime"), QString());
    c.strEndTime = ReadString(data, QStringLiteral("endTime"), QString());

    // A missing start is normal (the main window then picks the day); a bad
    // one is no time either. Both leave the field as the caller made it.
    if (const auto secs = webproto::LocalTimeSeconds(c.strStartTime))
        c.tStartTime = static_cast<time_t>(*secs);

    // Negative values (the page's "-1" among them) and magnitudes that are no
    // time in seconds read as no limit.
    c.tLimitedStart =
        webproto::LimitSeconds(ReadString(data, QStringLiteral("Limited_start"), QStringLiteral("-1")), -1);
    c.tLimitedEnd = webproto::LimitSeconds(ReadString(data, QStringLiteral("Limited_end"), QStringLiteral("-1")), -1);
    c.bIsEncrypt = ReadInt(data, QStringLiteral("isEncrypt"), 0) != 0;
    c.strValidateCode = ReadValidateCode(data);
    c.strChannelCode = ReadString(data, QStringLiteral("channelCode"), QString());
    c.iDeviceClass = webproto::DecimalTextToInt(ReadString(data, QStringLiteral("deviceClass"), QStringLiteral("0")));
    c.iParseTick = ParseTick();
    return true;
}

bool CParamParse::ParsePoolPlayParam(QString arguments, stChannelPageParam *param)
{
    if (!param)
        return false;
    const auto top = webproto::ParseTopObject(arguments);
    if (!top)
        return false;
    const QJsonValue group = top->value(QStringLiteral("groupId"));
    if (group.isString())
        param->groupId = group.toString();
    const QJsonValue store = top->value(QStringLiteral("storeId"));
    if (store.isString())
        param->storeId = store.toString();
    return true;
}
