// Business REST requests that the page makes on the program's behalf:
// {"eventName": "FireTransFunction", "arguments": {"request": {...}}}.
#include "CParamParse.h"

#include "CPublicConfig.h"
#include "ParseHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

namespace {

// Short alias that keeps the URL templates readable; every text value placed in a query below
// passes through it, while numbers go in through QString::number.
QString Q(const QString &value)
{
    return CParamParse::EncodeQueryValue(value);
}

// channelId is always included, and the flags add presetName and presetIndex: add sends the name
// only, update sends both, and move and keep-watch send the index only.
QJsonObject PresetBody(const stPresetInfo &preset, bool withName, bool withIndex)
{
    QJsonObject body;
    body.insert(QStringLiteral("channelId"), preset.channelId);
    if (withName)
        body.insert(QStringLiteral("presetName"), preset.presetName);
    if (withIndex)
        body.insert(QStringLiteral("presetIndex"), preset.presetIndex);
    return body;
}

QString PresetQuery(const char *path, const stPresetInfo &preset)
{
    // Example: path "/p", channelId "a b" and presetIndex 3 give
    // "/p?channelId=a%20b&presetIndex=3".
    return QLatin1String(path) + QStringLiteral("?channelId=") + Q(preset.channelId) + QStringLiteral("&presetIndex=") +
           QString::number(preset.presetIndex);
}

QString PageOperateText(int type)
{
    // Maps the numeric page operation to the text that the v2 order query sends; any value outside
    // 0 to 3 becomes an empty string.
    switch (type) {
    case 0:
        return QStringLiteral("default");
    case 1:
        return QStringLiteral("next");
    case 2:
        return QStringLiteral("prev");
    case 3:
        return QStringLiteral("last");
    default:
        return QString();
    }
}

} // namespace

// Example: "a+b&c d" becomes "a%2Bb%26c%20d", while letters, digits, '-', '.', '_' and '~' pass
// through unchanged.
QString CParamParse::EncodeQueryValue(const QString &value)
{
    // Everything but the unreserved characters, "+" and "&" included: a raw
    // "+" reads as a space and a raw "&" starts another parameter.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString CParamParse::BuildFireTransFunction(QString method, QString url, QString callBack, QString majorKey,
                                            QJsonObject body, QString storeId)
{
    // Every request builder in this file ends here, so all of them share the method, url,
    // callBack, majorKey, body and storeId fields; empty strings and an empty body are still sent.
    QJsonObject request;
    request.insert(QStringLiteral("method"), method);
    request.insert(QStringLiteral("url"), url);
    request.insert(QStringLiteral("callBack"), callBack);
    request.insert(QStringLiteral("majorKey"), majorKey);
    request.insert(QStringLiteral("body"), body);
    request.insert(QStringLiteral("storeId"), storeId);
    QJsonObject args;
    args.insert(QStringLiteral("request"), request);
    return BuildWebEvent(QStringLiteral("FireTransFunction"), args);
}

QString CParamParse::BuildGetChannelsByPage(const stChannelPageParam &param)
{
    QString url;
    // groupId takes precedence over storeId when both are set.
    if (!param.groupId.isEmpty())
        url = QStringLiteral("/device/turnGroups/actions/findChannelsByGroupId?groupId=%1&pageNo=%2&pageSize=%3")
                  .arg(Q(param.groupId), QString::number(param.pageNo), QString::number(param.pageSize));
    else if (!param.storeId.isEmpty())
        url = QStringLiteral("/device/channels/actions/findChannelsByStoreId?storeId=%1&pageNo=%2&pageSize=%3")
                  .arg(Q(param.storeId), QString::number(param.pageNo), QString::number(param.pageSize));
    else
        return QString(); // no list to ask for: nothing to send
    // The paged channel request sends no majorKey, body or storeId.
    return BuildFireTransFunction(QStringLiteral("GET"), url, QStringLiteral("GetChannelsByPageResult"), QString(),
                                  QJsonObject(), QString());
}

QString CParamParse::BuildGetPresetList(QString channelId, QString storeId)
{
    // channelId is encoded in the URL but sent raw as majorKey, and storeId is passed through as
    // well.
    return BuildFireTransFunction(
        QStringLiteral("GET"),
        QStringLiteral("/device/ptz/actions/findAllPresetsByChannelId?channelId=%1").arg(Q(channelId)),
        QStringLiteral("GetPresetListResult"), channelId, QJsonObject(), storeId);
}

QString CParamParse::BuildAddPreset(const stPresetInfo &preset)
{
    return BuildFireTransFunction(QStringLiteral("POST"), QStringLiteral("/device/ptz/actions/addPreset"),
                                  QStringLiteral("AddPresetResult"), preset.channelId, PresetBody(preset, true, false),
                                  QString());
}

QString CParamParse::BuildUpdatePreset(const stPresetInfo &preset)
{
    return BuildFireTransFunction(QStringLiteral("POST"), QStringLiteral("/device/ptz/actions/updatePreset"),
                                  QStringLiteral("UpdatePresetResult"), preset.channelId,
                                  PresetBody(preset, true, true), QString());
}

QString CParamParse::BuildDeletePreset(const stPresetInfo &preset)
{
    // Delete requests carry their data in the query string with an empty body, unlike add, update
    // and move, which post a JSON body.
    return BuildFireTransFunction(QStringLiteral("DELETE"), PresetQuery("/device/ptz/actions/deletePreset", preset),
                                  QStringLiteral("DeletePresetResult"), preset.channelId, QJsonObject(), QString());
}

QString CParamParse::BuildMovePreset(const stPresetInfo &preset)
{
    return BuildFireTransFunction(QStringLiteral("POST"), QStringLiteral("/device/ptz/actions/movePreset"),
                                  QStringLiteral("MovePresetResult"), preset.channelId, PresetBody(preset, false, true),
                                  QString());
}

QString CParamParse::BuildSetKeepWatch(const stPresetInfo &preset)
{
    // Keep watch is set with the preset index only, through the addParkAction path.
    return BuildFireTransFunction(QStringLiteral("POST"), QStringLiteral("/device/ptz/actions/addParkAction"),
                                  QStringLiteral("SetKeepWatch"), preset.channelId, PresetBody(preset, false, true),
                                  QString());
}

QString CParamParse::BuildDelKeepWatch(const stPresetInfo &preset)
{
    // Removing keep watch follows deletePreset: channelId and presetIndex go in the query string,
    // and no body is sent.
    return BuildFireTransFunction(QStringLiteral("DELETE"), PresetQuery("/device/ptz/actions/delParkAction", preset),
                                  QStringLiteral("DelKeepWatch"), preset.channelId, QJsonObject(), QString());
}

QString CParamParse::BuildDayOfRecord(QString deviceSerial, int year, int monthOfYear, int channelNo, int videoType)
{
    // Numbers go in as plain decimals without zero padding, e.g. a month of 5 is sent as 5, not
    // 05.
    const QString url = QStringLiteral("/device/channels/actions/getDailyDistribution?deviceSerial=%1&year=%2"
                                       "&monthOfYear=%3&channelNo=%4&videoType=%5")
                            .arg(Q(deviceSerial), QString::number(year), QString::number(monthOfYear),
                                 QString::number(channelNo), QString::number(videoType));
    return BuildFireTransFunction(QStringLiteral("GET"), url, QStringLiteral("DayOfResult"), QString(), QJsonObject(),
                                  QString());
}

QString CParamParse::BuildGetVideoParam(QString channelId)
{
    // The channel is sent both encoded in the URL and raw as majorKey.
    return BuildFireTransFunction(
        QStringLiteral("GET"),
        QStringLiteral("/device/channels/actions/findImageParmByChannelId?channelId=%1").arg(Q(channelId)),
        QStringLiteral("GetVideoParamResult"), channelId, QJsonObject(), QString());
}

QString CParamParse::BuildSetVideoParam(const stVideoParam &param)
{
    // The three image levels go out as JSON numbers under names that differ from the stVideoParam
    // fields, e.g. brightness becomes brightnessLevel.
    QJsonObject body;
    body.insert(QStringLiteral("channelId"), param.channelId);
    body.insert(QStringLiteral("brightnessLevel"), param.brightness);
    body.insert(QStringLiteral("contrastLevel"), param.contrast);
    body.insert(QStringLiteral("saturationLevel"), param.saturation);
    return BuildFireTransFunction(QStringLiteral("POST"),
                                  QStringLiteral("/device/channels/actions/setImageChannelParm"),
                                  QStringLiteral("SetVideoParamResult"), param.channelId, body, QString());
}

QString CParamParse::BuildPtz3DZoom(const stPointFrame &rect)
{
    QJsonObject body;
    // The rectangle's corners are renamed to spositionX/Y and epositionX/Y, and the request uses
    // PUT.
    body.insert(QStringLiteral("channelId"), rect.strChannelId);
    body.insert(QStringLiteral("spositionX"), rect.iStartX);
    body.insert(QStringLiteral("spositionY"), rect.iStartY);
    body.insert(QStringLiteral("epositionX"), rect.iEndX);
    body.insert(QStringLiteral("epositionY"), rect.iEndY);
    return BuildFireTransFunction(QStringLiteral("PUT"), QStringLiteral("/device/osd/actions/amplification"),
                                  QStringLiteral("PTZ_3DZoomResult"), rect.strChannelId, body, QString());
}

QString CParamParse::BuildManualWiper(QString channelId)
{
    // The wiper command sends no majorKey, so the channel appears only in the query.
    return BuildFireTransFunction(QStringLiteral("PUT"),
                                  QStringLiteral("/device/ptz/actions/manualWiper?channelId=%1").arg(Q(channelId)),
                                  QStringLiteral("ManualWiper"), QString(), QJsonObject(), QString());
}

// url is written back to the caller before the event is built, e.g. dayStartMs 1000 and channel
// "c" give "/device/replay/getReplayTimeList?date=1000&channelId=c".
QString CParamParse::BuildLimitedTimeUrl(QString channelId, int64_t dayStartMs, QString &url)
{
    // Encoded here once: the answer is matched by this very text.
    url = QStringLiteral("/device/replay/getReplayTimeList?date=%1&channelId=%2")
              .arg(QString::number(static_cast<qlonglong>(dayStartMs)), Q(channelId));
    return BuildFireTransFunction(QStringLiteral("GET"), url, QStringLiteral("LimitedTime"), QString(), QJsonObject(),
                                  QString());
}

QString CParamParse::BuildTimeOrdersRequest(stTimeOrdersParam &query)
{
    // The configuration's new-POS support flag picks the version; V2 also writes a fresh key into
    // query.
    if (CPublicConfig::GetInstance()->IsSupportNewPos())
        return BuildGetTimeOrdersV2(query);
    // V1 takes the fields by value, so query is left unchanged on this path.
    return BuildGetTimeOrdersV1(query.channelId, query.startTime, query.endTime, query.storeId);
}

QString CParamParse::BuildGetTimeOrdersV1(QString channelId, QString startTime, QString endTime, QString storeId)
{
    // riskType is fixed at -1, and the times are encoded as text, so a space inside a time becomes
    // %20.
    const QString url =
        QStringLiteral(
            "/videoplugin/POSorders/customization/ordersSign?startTime=%1&endTime=%2&riskType=%3&channelId=%4")
            .arg(Q(startTime), Q(endTime), QStringLiteral("-1"), Q(channelId));
    // V1 and V2 share the GetTimeOrders callback name.
    return BuildFireTransFunction(QStringLiteral("GET"), url, QStringLiteral("GetTimeOrders"), channelId, QJsonObject(),
                                  storeId);
}

QString CParamParse::BuildGetTimeOrdersV2(stTimeOrdersParam &query)
{
    // A fresh UUID without braces identifies each V2 query and is stored in query.key, so every
    // call replaces the previous key.
    query.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject body;
    body.insert(QStringLiteral("key"), query.key);
    body.insert(QStringLiteral("startTime"), query.startTime);
    body.insert(QStringLiteral("endTime"), query.endTime);
    body.insert(QStringLiteral("type"), query.type);
    body.insert(QStringLiteral("channelId"), query.channelId);
    body.insert(QStringLiteral("pageOperateType"), PageOperateText(query.pageOperateType));
    body.insert(QStringLiteral("rowKey"), query.rowKey);
    body.insert(QStringLiteral("pageSize"), query.pageSize);
    body.insert(QStringLiteral("pageNo"), query.pageNo);
    body.insert(QStringLiteral("dateTime"), query.dateTime);
    // The V2 body carries every paging field, rowKey and dateTime included, as given, while V1
    // sends only the times and the channel.
    return BuildFireTransFunction(QStringLiteral("POST"), QStringLiteral("/videoplugin/POSorders/v2/ordersSign"),
                                  QStringLiteral("GetTimeOrders"), query.channelId, body, query.storeId);
}

QString CParamParse::BuildGetAlarmTypes()
{
    return BuildFireTransFunction(QStringLiteral("GET"),
                                  QStringLiteral("/videoplugin/alarmConfigs/actions/findVorlaAlarmType"),
                                  QStringLiteral("GetAlarmTypes"), QString(), QJsonObject(), QString());
}

bool CParamParse::BuildAlarmMsgBody(const QString &startTime, const QString &endTime, const QString &channelId,
                                    QJsonObject &body)
{
    const auto start = webproto::LocalTimeSeconds(startTime);
    const auto end = webproto::LocalTimeSeconds(endTime);
    // Both times must parse as local times; otherwise body is left untouched and false is
    // returned.
    if (!start || !end)
        return false;
    QJsonArray types;
    // Reads the five stored values chk0 to chk4 of the Alarmtype group in that order, converting
    // each from decimal text.
    for (int i = 0; i < 5; ++i)
        types.append(webproto::DecimalTextToInt(
            CPublicConfig::GetInstance()->ReadValue(QStringLiteral("Alarmtype"), QStringLiteral("chk%1").arg(i))));
    // body is reset before it is filled, so anything the caller's object held is dropped;
    // alarmTypes always has five numbers.
    body = QJsonObject();
    // Seconds become milliseconds as decimal text, e.g. 12 becomes "12000".
    body.insert(QStringLiteral("startTime"), QString::number(static_cast<qlonglong>(*start) * 1000));
    body.insert(QStringLiteral("endTime"), QString::number(static_cast<qlonglong>(*end) * 1000));
    body.insert(QStringLiteral("channelId"), channelId);
    body.insert(QStringLiteral("alarmTypes"), types);
    return true;
}

QString CParamParse::BuildGetAlarmMsgOrders(const QString &startTime, const QString &endTime, const QString &channelId)
{
    QJsonObject body;
    // A time that does not parse yields an empty string instead of an event.
    if (!BuildAlarmMsgBody(startTime, endTime, channelId, body))
        return QString();
    return BuildFireTransFunction(QStringLiteral("POST"), QStringLiteral("/videoplugin/message/getMessageByTypes"),
                                  QStringLiteral("GetAlarmMsgOrders"), QString(), body, QString());
}
