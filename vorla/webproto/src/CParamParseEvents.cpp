// Events to the page: {"eventName", "arguments"}.
#include "CParamParse.h"

#include <QJsonArray>
#include <QJsonDocument>

#ifndef VORLA_VERSION_TEXT
// Used only when the build does not define VORLA_VERSION_TEXT.
#define VORLA_VERSION_TEXT "V1.0.0.0"
#endif

QString CParamParse::ProgramVersion()
{
    return QStringLiteral(VORLA_VERSION_TEXT);
}

// QJsonObject keeps its keys sorted, so the serialised order is alphabetical rather than the order
// of the insert calls; the indented UTF-8 text is turned back into a QString.
QString CParamParse::BuildWebEvent(QString eventName, QJsonObject arguments)
{
    QJsonObject event;
    event.insert(QStringLiteral("eventName"), eventName);
    event.insert(QStringLiteral("arguments"), arguments);
    return QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Indented));
}

QString CParamParse::BuildFireInitResult()
{
    QJsonObject args;
    // bSuccess is true on every call; this builder has no failure form.
    args.insert(QStringLiteral("bSuccess"), true);
    return BuildWebEvent(QStringLiteral("FireInitResult"), args);
}

QString CParamParse::BuildFireOcxVersion(QString version, QString pubkey)
{
    QJsonObject args;
    args.insert(QStringLiteral("version"), version);
    args.insert(QStringLiteral("pubkey"), pubkey);
    // Lists configuration names for the page to send back; the last two are the names that
    // ParseInitParam's address reader looks for in configs.
    args.insert(QStringLiteral("configKeys"), QJsonArray{QStringLiteral("biz.vashe.apiPrefix"),
                                                         QStringLiteral("qv.domain"), QStringLiteral("qv.authDomain")});
    return BuildWebEvent(QStringLiteral("FireOcxVersion"), args);
}

QString CParamParse::BuildFirePluginMoved()
{
    QJsonObject args;
    args.insert(QStringLiteral("Slidermoved"), true);
    return BuildWebEvent(QStringLiteral("FirePluginMoved"), args);
}

QString CParamParse::BuildFireTimeOrderEvent(QString posResultId)
{
    QJsonObject args;
    args.insert(QStringLiteral("posResultId"), posResultId);
    return BuildWebEvent(QStringLiteral("FireTimeOrderEvent"), args);
}

QString CParamParse::BuildFireOcxCapture(QString picUrl, QString channelName, QString channelId, int64_t playTime,
                                         QString storeName, QString storeId)
{
    QJsonObject args;
    // type is 0 here, 1 in FireWndInfo and 2 in FireWndCount.
    args.insert(QStringLiteral("type"), 0);
    args.insert(QStringLiteral("picUrl"), picUrl);
    args.insert(QStringLiteral("channelName"), channelName);
    args.insert(QStringLiteral("channelId"), channelId);
    args.insert(QStringLiteral("playTime"), static_cast<qint64>(playTime));
    args.insert(QStringLiteral("storeName"), storeName);
    args.insert(QStringLiteral("storeId"), storeId);
    return BuildWebEvent(QStringLiteral("FireOcxCapture"), args);
}

QString CParamParse::BuildFireCaptureData(QString data)
{
    QJsonObject args;
    // data is inserted as a JSON string, so any JSON text inside it arrives escaped rather than as
    // a nested object.
    args.insert(QStringLiteral("data"), data);
    return BuildWebEvent(QStringLiteral("FireCaptureData"), args);
}

QString CParamParse::BuildFireOcxVolumeInfo(const stCmd &cmd)
{
    QJsonObject args;
    args.insert(QStringLiteral("index"), cmd.iWndIndex);
    // channelId is taken from strParam3, not from strParam1, where the volume parser puts the
    // device serial.
    args.insert(QStringLiteral("channelId"), cmd.strParam3);
    args.insert(QStringLiteral("volumeSwitch"), cmd.iSoundOn);
    args.insert(QStringLiteral("volume"), cmd.iVolume);
    return BuildWebEvent(QStringLiteral("FireOcxVolumeInfo"), args);
}

QString CParamParse::BuildFireDownloadState(int state)
{
    QJsonObject args;
    // Any state other than kDownloadRunning is reported as kDownloadEnded, so the page only ever
    // sees those two values.
    args.insert(QStringLiteral("state"), state == kDownloadRunning ? kDownloadRunning : kDownloadEnded);
    return BuildWebEvent(QStringLiteral("FireDownloadState"), args);
}

QString CParamParse::BuildFireWndCount(int wndNum)
{
    QJsonObject args;
    args.insert(QStringLiteral("type"), 2);
    args.insert(QStringLiteral("wndNum"), wndNum);
    return BuildWebEvent(QStringLiteral("FireWndCount"), args);
}

QString CParamParse::BuildFireWndInfo(int wndId, int status, QString channelId)
{
    QJsonObject args;
    args.insert(QStringLiteral("type"), 1);
    args.insert(QStringLiteral("wndId"), wndId);
    args.insert(QStringLiteral("status"), status);
    // A status of 0 sends an empty channelId, whatever channelId holds.
    args.insert(QStringLiteral("channelId"), status == 0 ? QString() : channelId);
    return BuildWebEvent(QStringLiteral("FireWndInfo"), args);
}

QString CParamParse::BuildFireWndCloseData(int wndId, QString channelId)
{
    QJsonObject args;
    // Unlike FireWndInfo, the close event sends channelId whatever it holds and carries no type
    // field.
    args.insert(QStringLiteral("wndId"), wndId);
    args.insert(QStringLiteral("channelId"), channelId);
    return BuildWebEvent(QStringLiteral("FireWndCloseData"), args);
}
