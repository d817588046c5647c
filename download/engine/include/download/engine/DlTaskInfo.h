// Records shared by the download task layer, the download jobs and the
// download window: one task, its progress and the task status codes.
#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quol_downloader {

// Task status codes (one integer, shared by every download record).
enum DL_STATUS : int {
    DL_STATUS_WAITING = 1, // queued, no download job yet
    DL_STATUS_DOWNLOADING = 2,
    DL_STATUS_PAUSED = 3, // paused by the user
    DL_STATUS_NO_JOB = 4, // fresh running record, nothing filled it
    DL_STATUS_FINISHED = 8,
    DL_STATUS_FAILED = 16,
    DL_STATUS_REPORTED = 32,    // finished, and the poll handed out 8 once
    DL_STATUS_DELETED = 64,     // window only
    DL_STATUS_SPEED_ZERO = 128, // window only
};

// One allowed period of a request, or one record segment of a job.
// Seconds since 1970; -1 means unset.
struct LIMIT_TIME {
    int64_t Limited_start = -1;
    int64_t Limited_end = -1;

    bool IsUnset() const { return Limited_start < 0 && Limited_end < 0; }
};

// Device part of the request block. The window keeps the names it derives
// from the channel name here.
struct DL_REQUEST_DEVICE {
    int iParam[4] = {0, 0, 0, 0};
    QString strCleanChannelName; // channel name without file-name characters
    std::string strFileBaseName; // cleaned channel name followed by "_"
    int iDeviceType = 0;
    char szDeviceText[128] = {};
    char szStoreName[512] = {}; // store name in the local 8-bit encoding
    char szReserve[512] = {};
    int iReserve[2] = {0, 0};
};

// Path part of the request block: the only part the engine reads and the
// only part that assignment copies.
struct DL_REQUEST_PATH {
    QString strDirectory;
    QString filePath;
    QString strOutputPath; // full path of the file being written
    QString strReserve;
    char szReserve[512] = {};
    int iReserve[5] = {0, 0, 0, 0, 0};
};

// Generic request part carried along with a task.
struct DL_REQUEST_BLOCK {
    std::string strUrl;
    std::string strText;
    int iParam[6] = {0, 0, 0, 0, 0, 0};
    std::vector<int> vecStreamTypes{0, 1, 4};
    std::map<std::string, std::string> mapExtra;
    int iReserve[4] = {0, 0, 0, 0};
    DL_REQUEST_DEVICE device;
    DL_REQUEST_PATH path;
    char szText260[260] = {};
    char szText510[510] = {};
    int iFlag = 0;
};

// Status part of a task: what the window shows.
struct DL_STATUS_BLOCK {
    int status = DL_STATUS_WAITING;
    uint64_t total_size = 0;
    uint64_t down_size = 0;
    int iReserve[4] = {0, 0, 0, 0};
    double percent = 0.0;      // downloaded fraction 0..1
    double speed = 0.0;        // bytes per second
    int64_t progress_time = 0; // seconds since 1970 of the last data
    int64_t copy_reset = 0;    // zeroed by copy construction
    int iTail[4] = {0, 0, 0, 0};
};

struct DL_TASKINFO {
    int iRecordKind = 1;
    char strTaskIndex[64] = {};
    int iSpare1 = 0;
    int iSpare2 = 0;
    int Width = 0;
    int Height = 0;
    std::string strToken;
    QString strSpare;
    int iSpareNumber = 0;
    int iChannelNo = 0;
    int videoType = 1;
    int deviceClass = 0;
    bool bSupportFastDownload = false;
    bool bOpenWater = false;
    QString strUserName;
    QString AccessToken;
    QString AppKey;
    QString QUVEXAuthAddr;
    QString QUVEXPlatAddr;
    QString strStoreName;
    QString strDeviceSerial;
    QString strChannelName;
    QString strSafeKey;
    QString strStartTime;
    QString strEndTime;
    QString strDownloadPath;
    QString strPlatid;
    QString strGBChannelCode;
    QString strFileName;
    std::vector<LIMIT_TIME> LimitTime;
    DL_REQUEST_BLOCK request;
    DL_STATUS_BLOCK statusInfo;
    QString strFailReason; // of the last failure while it shows failed

    DL_TASKINFO() = default;
    DL_TASKINFO(const DL_TASKINFO &other);
    DL_TASKINFO &operator=(const DL_TASKINFO &other);
    ~DL_TASKINFO() = default;

    // The task index as text (stops at the terminating zero).
    std::string TaskIndex() const;
    // Stores at most 63 bytes of the index and terminates it.
    void SetTaskIndex(const std::string &index);
};

using pDL_TASKINFO = DL_TASKINFO *;
using ptr_task_info = std::shared_ptr<DL_TASKINFO>;

// Progress of one running download.
struct UPDATE_RUNNINGINFO {
    uint64_t file_size = 0;  // bytes written so far
    uint64_t total_size = 0; // estimate: file size / percent
    double percent = 0.0;    // never decreases during a job
    double speed = 0.0;
    int64_t iReserve1 = 0;
    int64_t iReserve2 = 0;
    int64_t last_data_time = 0; // seconds since 1970 (64-bit: no 2038 wrap)
    QString message;            // path of the target file
    int iDlstatus = DL_STATUS_NO_JOB;
    QString failReason; // why a failed job ended, for the user

    UPDATE_RUNNINGINFO() = default;
    UPDATE_RUNNINGINFO(uint64_t fileSize, uint64_t totalSize, double pct, double spd, int64_t lastDataTime);
};

// Status-change record of the task layer's status signal (never filled).
struct UPDATE_STATUSINFO {
    int iParam[6] = {0, 0, 0, 0, 0, 0};
    char szText[520] = {};
    std::string strText;
    int iTail[2] = {0, 0};
};

// Registers the records as Qt meta types for queued signals. Safe to call
// more than once.
void RegisterMetaTypes();

} // namespace quol_downloader

// The window's per-task error bookkeeping.
struct ERROR_TASKINFO {
    int iCount = 0;
    int iValue = 0;
    int iParam1 = 0;
    int iParam2 = 0;
    bool bFlag1 = false;
    bool bFlag2 = false;
};

Q_DECLARE_METATYPE(quol_downloader::pDL_TASKINFO)
Q_DECLARE_METATYPE(quol_downloader::ptr_task_info)
Q_DECLARE_METATYPE(quol_downloader::UPDATE_RUNNINGINFO)
Q_DECLARE_METATYPE(quol_downloader::UPDATE_STATUSINFO)
