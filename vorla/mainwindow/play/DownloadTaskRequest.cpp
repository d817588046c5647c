/*
 * Turns a download's inputs into the JSON task object, adds the allowed segments as a "LimitTime"
 * array, and renders the task as text and as a short log line. The order of use is Build, then
 * WithLimitTime on the built object, then Text for sending.
 */
#include "DownloadTaskRequest.h"

#include "MainWindowUtils.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject DownloadTaskRequest::Build(const Input &in, const QString &taskIndex)
{
    // Only devices of the national-code class fill platform id and channel code; other classes
    // still get both keys with empty strings, so the key set never changes.
    const bool national = in.deviceClass == kNationalCodeClass;
    QJsonObject o;
    o.insert(QStringLiteral("strPlatid"), national ? in.platformId : QString());
    o.insert(QStringLiteral("strGBChannelCode"), national ? in.channelCode : QString());
    o.insert(QStringLiteral("strTaskIndex"), taskIndex);
    o.insert(QStringLiteral("strDownloadPath"), in.downloadPath);
    o.insert(QStringLiteral("strStartTime"), in.startTime);
    o.insert(QStringLiteral("strEndTime"), in.endTime);
    o.insert(QStringLiteral("strStoreName"), in.storeName);
    o.insert(QStringLiteral("strChannelName"), in.channelName);
    o.insert(QStringLiteral("strDeviceSerial"), in.deviceSerial);
    o.insert(QStringLiteral("strSafeKey"), in.safeKey);
    o.insert(QStringLiteral("deviceClass"), in.deviceClass);
    o.insert(QStringLiteral("iChannelNo"), in.channelNo);
    o.insert(QStringLiteral("iWndIndex"), in.wndIndex);
    o.insert(QStringLiteral("AppKey"), in.appKey);
    o.insert(QStringLiteral("AccessToken"), in.accessToken);
    o.insert(QStringLiteral("strUserName"), in.userName);
    o.insert(QStringLiteral("bSupportFastDownload"), in.fastDownload);
    o.insert(QStringLiteral("bOpenWater"), in.waterMark);
    // long matches no QJsonValue constructor exactly, so the cast picks the qint64 one instead of
    // an ambiguous conversion.
    o.insert(QStringLiteral("Width"), static_cast<qint64>(in.width));
    o.insert(QStringLiteral("Height"), static_cast<qint64>(in.height));
    o.insert(QStringLiteral("videoType"), in.videoType);
    o.insert(QStringLiteral("QUVEXAuthAddr"), in.authAddr);
    o.insert(QStringLiteral("QUVEXPlatAddr"), in.platAddr);
    return o;
}

// Reuses CreateUuidString, so the index has no braces and no hyphens.
QString DownloadTaskRequest::NewTaskIndex()
{
    return QString::fromStdString(CreateUuidString());
}

// task is taken by value, so the caller's object stays without "LimitTime"; two segments give two
// objects in list order, and none still inserts an empty array.
QJsonObject DownloadTaskRequest::WithLimitTime(QJsonObject task, const RecordFrameVector &segments)
{
    QJsonArray limits;
    for (const stRecordFrame &s : segments)
        limits.append(QJsonObject{{QStringLiteral("Limited_start"), static_cast<qint64>(s.tStartTime)},
                                  {QStringLiteral("Limited_end"), static_cast<qint64>(s.tEndTime)}});
    task.insert(QStringLiteral("LimitTime"), limits);
    return task;
}

QByteArray DownloadTaskRequest::Text(const QJsonObject &task)
{
    return QJsonDocument(task).toJson(QJsonDocument::Indented);
}

QString DownloadTaskRequest::LogSummary(const QJsonObject &task)
{
    // Only these five keys are read, so secrets such as "AccessToken" and "strSafeKey" never reach
    // the log; the two-argument arg fills %4 and %5 in one pass, so a '%' inside a time text is
    // not read as a placeholder.
    return QStringLiteral("task %1 window %2 channel %3 from %4 to %5")
        .arg(task.value(QStringLiteral("strTaskIndex")).toString())
        .arg(task.value(QStringLiteral("iWndIndex")).toInt())
        .arg(task.value(QStringLiteral("iChannelNo")).toInt())
        .arg(task.value(QStringLiteral("strStartTime")).toString(),
             task.value(QStringLiteral("strEndTime")).toString());
}
