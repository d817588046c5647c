// The stored forms of a download task: the task row of DOWNLOAD_DATA (a JSON
// object, fields below), the finish row of FINISH_DATA, and the reversible
// letter and digit shift of the stored access token and application key.
// The protection of the rows is the keyed database; rows are never logged.
#pragma once

#include "download/engine/DlTaskInfo.h"

#include <QString>

#include <string>
#include <vector>

// One task row as the job and BackTask store it.
struct STORED_TASK {
    QString strPlatid;
    QString strGBChannelCode;
    QString AccessToken; // clear text here; scrambled in the row
    QString AppKey;      // clear text here; scrambled in the row
    QString QUVEXAuthAddr;
    QString QUVEXPlatAddr;
    QString strStartTime;
    QString strEndTime;
    QString strStoreName;
    QString strChannelName;
    QString strDeviceSerial;
    QString strSafeKey;
    int iChannelNo = 0;
    QString strTaskIndex;
    QString filePath; // target path, or the folder followed by "/"
    bool bSupportFastDownload = false;
    bool bOpenWater = false;
    QString strUserName;
    int Width = 0;
    int Height = 0;
    int videoType = 1;
    int deviceClass = 0;
    bool hasVideoType = true;   // false: the row had no "videoType"
    bool hasDeviceClass = true; // false: the row had no "deviceClass"
    double Percent = 0.0;
    std::vector<quol_downloader::LIMIT_TIME> LimitTime;
};

std::string ScrambleString(const std::string &text);
std::string DescrambleString(const std::string &text);

class StoredTaskRecord {
public:
    // The row of a task that is not running (BackTask): "Percent" 0, and
    // "filePath" the request's path or, without one, its folder and "/".
    static STORED_TASK FromTask(const quol_downloader::DL_TASKINFO &task);

    // Compact JSON of the row (rows written indented earlier load alike).
    static QString ToJson(const STORED_TASK &task);
    // The same text in UTF-8, as stored.
    static QByteArray RowText(const STORED_TASK &task);
    // False when the text is not a JSON object.
    static bool FromJson(const QString &text, STORED_TASK &task);

    // Inserts or updates the row of the index. False (nothing stored) when
    // the serial or the channel name is empty, or the database refuses.
    static bool Store(const STORED_TASK &task);
    // The row of the index; false when there is none or it does not parse.
    static bool Load(const QString &index, STORED_TASK &task);

    // {"strFilename", "strIndex", "strPath"}, compact.
    static QString FinishJson(const QString &fileName, const QString &path, const QString &index);
};

// Moves a finished task from DOWNLOAD_DATA to FINISH_DATA. Does nothing when
// the file name or the index is empty.
void SaveFinishRecord(const QString &fileName, const QString &path, const QString &index);
