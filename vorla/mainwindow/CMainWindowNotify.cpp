// Notifications to the page about the play windows: a changed channel, a
// successful start, a talk status, a control log and a snapshot's data.
// A built text that is empty (the page switched that report off) is not sent.
#include "CMainWindow.h"

#include "CParamParse.h"
#include "CPublicConfig.h"

namespace {
// The configuration item of talk reports.
const int kTalkReportItem = 2;
// Control logs that carry a time range: local recording, download.
const int kCtrlLogRecording = 1;
const int kCtrlLogDownload = 2;

// The channel a window plays in a mode; null without one.
const stCameraInfo *FindChannel(const std::map<int, stCameraInfo> *cameras, int index)
{
    if (!cameras)
        return nullptr;
    const auto it = cameras->find(index);
    if (it == cameras->end() || it->second.strChannelId.isEmpty())
        return nullptr;
    return &it->second;
}
} // namespace

void CMainWindow::webSendLog(int index, int nMode)
{
    const stCameraInfo *camera = FindChannel(CameraMapOfMode(nMode), index);
    if (!camera)
        return;
    ST_VIDEO_LOG log;
    log.channelId = camera->strChannelId;
    log.playMode = nMode;
    const QString event = CParamParse::BuildPlayChannelChanged(log);
    if (!event.isEmpty())
        SendRequestToWeb(event);
}

void CMainWindow::webSendSucessLog(int index, int eMode)
{
    const stCameraInfo *camera = FindChannel(CameraMapOfMode(eMode), index);
    if (!camera)
        return;
    SendPlaySuccess(index, eMode, camera->strChannelId);
}

void CMainWindow::SendPlaySuccess(int index, int mode, const QString &channelId)
{
    ST_VIDEO_LOG log;
    log.index = index;
    log.channelId = channelId;
    log.playMode = mode;
    for (const QString &event : {CParamParse::BuildNotifyPlayEvent(log), CParamParse::BuildNotifyPlaySucess(log)}) {
        if (!event.isEmpty())
            SendRequestToWeb(event);
    }
}

void CMainWindow::webSendTalkSucessLog(ST_VIDEO_LOG &stLog)
{
    if (!CPublicConfig::GetInstance()->HasConfigItem(kTalkReportItem))
        return;
    const QString event = CParamParse::BuildNotifyTalkStatus(stLog);
    if (!event.isEmpty())
        SendRequestToWeb(event);
}

void CMainWindow::webSendCtrlLog(int iWndIndex, int eMode, int eLogType, QString strStartTime, QString strEndTime)
{
    stVideoEventLog log;
    if (const stCameraInfo *camera = FindChannel(CameraMapOfMode(eMode), iWndIndex)) {
        log.deviceSerial = camera->strDeviceSerial;
        log.channelId = camera->strChannelId;
        log.channelNo = camera->iChannelNo;
    }
    log.logType = eLogType;
    if (eLogType == kCtrlLogRecording || eLogType == kCtrlLogDownload) {
        log.startTime = strStartTime;
        log.endTime = strEndTime;
    }
    SendRequestToWeb(CParamParse::BuildFireVideoEventLog(log));
}

void CMainWindow::SlotReportPicData(QString strData)
{
    SendRequestToWeb(CParamParse::BuildFireCaptureData(strData));
}
