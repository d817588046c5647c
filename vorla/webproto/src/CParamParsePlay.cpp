// Live-view, playback and pool-play arguments.
#include "CParamParse.h"

#include "CTimePrint.h"
#include "CameraRow.h"
#include "ParseHelpers.h"

#include <QJsonValue>

using webproto::CameraSource;

bool CParamParse::ParsePreviewParam(QString arguments, stCameraInfo *camera)
{
    CTimePrint timing(__LINE__, "CParamParse::ParsePreviewParam", "ZLEM", 0);
    if (!camera)
        return false;
    QJsonObject data;
    if (!webproto::ReadResponseData(arguments, data))
        return false;

    webproto::ReadCamera(data, CameraSource::Arguments, *camera);
    // Live view takes the device type in both forms.
    camera->iDeviceType = ReadInt(data, QStringLiteral("deviceType"), 0);
    camera->strDeviceType = ReadString(data, QStringLiteral("deviceType"), QString());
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
    webproto::ReadCamera(data, CameraSource::Arguments, c);
    // Playback takes the device type as a number only.
    c.iDeviceType = ReadInt(data, QStringLiteral("deviceType"), 0);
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
