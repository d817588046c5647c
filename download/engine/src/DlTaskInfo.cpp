/*
 * Gives the download task record its copy rules, a bounded task-index text field, a running-info
 * constructor, and a one-time registration of the task and status types with Qt's meta-type system
 * so they can travel through queued signals. The copy constructor copies every listed field and
 * then clears statusInfo.copy_reset. Assignment copies a narrower set. The index lives in a fixed
 * char array: SetTaskIndex truncates and zero-fills it, TaskIndex reads it back up to the first
 * NUL or the array's end, and both copy paths re-terminate the last byte.
 */
#include "download/engine/DlTaskInfo.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace quol_downloader {

DL_TASKINFO::DL_TASKINFO(const DL_TASKINFO &other)
    : iRecordKind(other.iRecordKind), iSpare1(other.iSpare1), iSpare2(other.iSpare2), Width(other.Width),
      Height(other.Height), strToken(other.strToken), strSpare(other.strSpare), iSpareNumber(other.iSpareNumber),
      iChannelNo(other.iChannelNo), videoType(other.videoType), deviceClass(other.deviceClass),
      bSupportFastDownload(other.bSupportFastDownload), bOpenWater(other.bOpenWater), strUserName(other.strUserName),
      AccessToken(other.AccessToken), AppKey(other.AppKey), QUVEXAuthAddr(other.QUVEXAuthAddr),
      QUVEXPlatAddr(other.QUVEXPlatAddr), strStoreName(other.strStoreName), strDeviceSerial(other.strDeviceSerial),
      strChannelName(other.strChannelName), strSafeKey(other.strSafeKey), strStartTime(other.strStartTime),
      strEndTime(other.strEndTime), strDownloadPath(other.strDownloadPath), strPlatid(other.strPlatid),
      strGBChannelCode(other.strGBChannelCode), strFileName(other.strFileName), LimitTime(other.LimitTime),
      request(other.request), statusInfo(other.statusInfo), strFailReason(other.strFailReason)
{
    // The array is copied whole and then its last byte is forced to NUL, so TaskIndex and any
    // C-string reader stop inside the array even when the source held no terminator.
    std::memcpy(strTaskIndex, other.strTaskIndex, sizeof(strTaskIndex));
    strTaskIndex[sizeof(strTaskIndex) - 1] = '\0';
    // A copy never inherits the source's copy_reset; it starts at zero whatever the source held.
    statusInfo.copy_reset = 0;
}

// Assignment keeps the target's spare words and token text and copies only
// the path record of the request block, as the window's task lists expect.
DL_TASKINFO &DL_TASKINFO::operator=(const DL_TASKINFO &other)
{
    // Self-assignment returns early; otherwise the memcpy below would copy strTaskIndex onto
    // itself, which memcpy does not allow for overlapping ranges.
    if (this == &other)
        return *this;
    iRecordKind = other.iRecordKind;
    strFailReason = other.strFailReason;
    std::memcpy(strTaskIndex, other.strTaskIndex, sizeof(strTaskIndex));
    strTaskIndex[sizeof(strTaskIndex) - 1] = '\0';
    Width = other.Width;
    Height = other.Height;
    strSpare = other.strSpare;
    iSpareNumber = other.iSpareNumber;
    iChannelNo = other.iChannelNo;
    videoType = other.videoType;
    deviceClass = other.deviceClass;
    bSupportFastDownload = other.bSupportFastDownload;
    bOpenWater = other.bOpenWater;
    strUserName = other.strUserName;
    AccessToken = other.AccessToken;
    AppKey = other.AppKey;
    QUVEXAuthAddr = other.QUVEXAuthAddr;
    QUVEXPlatAddr = other.QUVEXPlatAddr;
    strStoreName = other.strStoreName;
    strDeviceSerial = other.strDeviceSerial;
    strChannelName = other.strChannelName;
    strSafeKey = other.strSafeKey;
    strStartTime = other.strStartTime;
    strEndTime = other.strEndTime;
    strDownloadPath = other.strDownloadPath;
    strPlatid = other.strPlatid;
    strGBChannelCode = other.strGBChannelCode;
    strFileName = other.strFileName;
    LimitTime = other.LimitTime;
    // Only the path member of request is taken; every other member of the target's request keeps
    // its value.
    request.path = other.request.path;
    statusInfo = other.statusInfo;
    return *this;
}

std::string DL_TASKINFO::TaskIndex() const
{
    // strnlen stops at the array size, so an unterminated array yields at most
    // sizeof(strTaskIndex) characters instead of reading past it.
    return std::string(strTaskIndex, strnlen(strTaskIndex, sizeof(strTaskIndex)));
}

void DL_TASKINFO::SetTaskIndex(const std::string &index)
{
    // One byte is always left for the terminator: with a 64-byte array, a 100-character index
    // keeps its first 63 characters.
    const size_t n = std::min(index.size(), sizeof(strTaskIndex) - 1);
    std::memcpy(strTaskIndex, index.data(), n);
    // Everything after the copied text is zeroed, so no tail of a longer earlier index survives.
    std::memset(strTaskIndex + n, 0, sizeof(strTaskIndex) - n);
}

UPDATE_RUNNINGINFO::UPDATE_RUNNINGINFO(uint64_t fileSize, uint64_t totalSize, double pct, double spd,
                                       int64_t lastDataTime)
    : file_size(fileSize), total_size(totalSize), percent(pct), speed(spd), last_data_time(lastDataTime)
{}

void RegisterMetaTypes()
{
    static std::once_flag once;
    // std::call_once registers only once, even when several DownloadClass constructors call this
    // at the same time. Each type is registered under both its plain and its namespace-qualified
    // name, so a connection spelling either name finds it.
    std::call_once(once, [] {
        qRegisterMetaType<pDL_TASKINFO>("pDL_TASKINFO");
        qRegisterMetaType<pDL_TASKINFO>("quol_downloader::pDL_TASKINFO");
        qRegisterMetaType<ptr_task_info>("ptr_task_info");
        qRegisterMetaType<ptr_task_info>("quol_downloader::ptr_task_info");
        qRegisterMetaType<UPDATE_RUNNINGINFO>("UPDATE_RUNNINGINFO");
        qRegisterMetaType<UPDATE_RUNNINGINFO>("quol_downloader::UPDATE_RUNNINGINFO");
        qRegisterMetaType<UPDATE_STATUSINFO>("UPDATE_STATUSINFO");
        qRegisterMetaType<UPDATE_STATUSINFO>("quol_downloader::UPDATE_STATUSINFO");
        qRegisterMetaType<std::string>("std::string");
    });
}

} // namespace quol_downloader
