// The recording-download task handed to the download program: one JSON
// object with its 23 keys, plus "LimitTime" added when it is sent. Built on
// the GUI thread from the engine's answer, the channel and the settings.
#pragma once

#include "stRecordFrame.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class DownloadTaskRequest {
public:
    struct Input {
        // From the engine's answer.
        QString startTime, endTime; // "yyyy-MM-dd hh:mm:ss"
        QString storeName, channelName, deviceSerial, safeKey;
        int channelNo = 0;
        int wndIndex = -1;
        // The window's playback channel.
        int deviceClass = 0;
        QString channelCode;
        // Settings and the page's initialisation.
        QString platformId, downloadPath, appKey, accessToken, userName, authAddr, platAddr;
        bool fastDownload = false;
        bool waterMark = false;
        long width = 0, height = 0;
        int videoType = 1;
    };

    // Device class whose channels carry a platform id and channel code.
    static constexpr int kNationalCodeClass = 1;

    static QJsonObject Build(const Input &input, const QString &taskIndex);
    // A new task index: a UUID as 32 lower-case hexadecimal digits.
    static QString NewTaskIndex();
    // The task with "LimitTime": one {"Limited_start", "Limited_end"} per
    // segment in order, [] when there is none.
    static QJsonObject WithLimitTime(QJsonObject task, const RecordFrameVector &segments);
    // The text sent: indented UTF-8 JSON, no terminating NUL.
    static QByteArray Text(const QJsonObject &task);
    // What the log may show of a task: index, window, channel and range.
    static QString LogSummary(const QJsonObject &task);
};
