// Play-state operations the other handlers call: the device-detail reads,
// the search of a playing window, the reports of windows, captures and
// failures to the page, per-window tool commands and the page's error text.
// (Their tool-bar halves are in CMainWindowToolBars.cpp.)
#include "CMainWindow.h"

#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "PreviewManager.h"
#include "tressic/Tressic.h"

#include <QDateTime>

#include <algorithm>
#include <functional>

namespace {
const char *kModule = "CVorla";
const int kPlayErrorId = 98;
} // namespace

// The read goes to m_deviceReads as two callbacks. The first builds a fresh stDevDetailInfo and
// fills it through the chosen reader. The second passes the result, with the captured window
// index, to SlotGetVideoQuality. A reader set in m_deviceReaderForTest takes the place of
// GetDevDetailInfo.
void CMainWindow::StartGetDeviceInfo(int index)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : start get device read", __FUNCTION__, __LINE__);
    // The engine front end outlives every read: teardown waits for them first.
    std::function<void(int, stDevDetailInfo *)> read = m_deviceReaderForTest;
    // read is a copy, so the work callback keeps the reader chosen here even if
    // m_deviceReaderForTest changes later.
    if (!read)
        read = [this](int wnd, stDevDetailInfo *detail) { GetDevDetailInfo(wnd, detail); };
    m_deviceReads.Run<stDevDetailInfo>(
        this,
        [read, index] {
            stDevDetailInfo detail;
            read(index, &detail);
            return detail;
        },
        [this, index](const stDevDetailInfo &detail) { SlotGetVideoQuality(index, detail); });
}

// With no grid the answer is also 2. States elsewhere in this class use 1 for playing and 0 for a
// window the grid records as idle.
int CMainWindow::GetWndState(int index)
{
    // A window the grid has not recorded counts as connecting (busy).
    if (!m_mulitPlayWnd)
        return 2;
    const std::map<int, int> states = m_mulitPlayWnd->GetWndStateMap();
    auto it = states.find(index);
    return it == states.end() ? 2 : it->second;
}

// *index is written only when a window in state 1 turns up during the walk. Otherwise the caller's
// value is left as it was.
void CMainWindow::FindPlayingWnd(int *index)
{
    if (!index || !m_mulitPlayWnd)
        return;
    const std::map<int, int> states = m_mulitPlayWnd->GetWndStateMap();
    // If no recorded window is in state 1, the walk is skipped, so SelectNextWnd is never called
    // for nothing.
    if (std::none_of(states.begin(), states.end(), [](const auto &s) { return s.second == 1; }))
        return;
    // The walk follows the grid's order; one full round ends it, so it ends
    // even when no playing window is reachable.
    const int rounds = std::max(1, m_mulitPlayWnd->WndCount());
    for (int step = 0; step < rounds; ++step) {
        const int next = m_mulitPlayWnd->SelectNextWnd(false);
        if (GetWndState(next) == 1) {
            *index = next;
            return;
        }
    }
}

void CMainWindow::ReportCapture(QString picUrl, QString title, QString channelId, QString storeName, QString storeId)
{
    // In mode 1 the stamp is the playback's begin time; in every other mode it is the current
    // wall-clock second.
    const int64_t when = m_ePlayMode == 1 ? int64_t(m_tPlayBeginTime) : int64_t(time(nullptr));
    SendRequestToWeb(CParamParse::BuildFireOcxCapture(picUrl, title, channelId, when, storeName, storeId));
}

void CMainWindow::ReportWndInfo(int index)
{
    QString channelId;
    if (m_previewManger)
        m_previewManger->GetChannelId(index, channelId);
    // The state sent comes from the shared m_stPlayOperStatus, whatever window it was last read
    // for, not from index.
    SendRequestToWeb(CParamParse::BuildFireWndInfo(index, m_stPlayOperStatus.iPlayState, channelId));
}

// Nothing is sent when the window has no channel id, or when there is no play manager to ask.
void CMainWindow::ReportWndClose(int index)
{
    QString channelId;
    if (m_previewManger)
        m_previewManger->GetChannelId(index, channelId);
    if (!channelId.isEmpty())
        SendRequestToWeb(CParamParse::BuildFireWndCloseData(index, channelId));
}

void CMainWindow::ReportPlayKeepLive(stPlayResultParam *result)
{
    if (!result)
        return;
    const QString text = CParamParse::BuildNotifyPlayKeepLive(*result);
    if (!text.isEmpty())
        SendRequestToWeb(text);
}

// Only these result codes produce an error report. For every other code BuildPlayErrorReport
// returns an empty text, so nothing is sent.
bool CMainWindow::IsReportedPlayError(int code)
{
    static const int kCodes[] = {1, 3, 4, 5, 6, 10, 11, 13, 19, 21, 27, 28, 29};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

QString CMainWindow::BuildPlayErrorReport(const stPlayResultParam &result, const QString &text)
{
    if (!IsReportedPlayError(result.enMsgType))
        return QString();
    stVideoInfoCollection info;
    // kPlayErrorId is padded to four digits, so the text becomes "9_4_0098".
    info.strLc = QStringLiteral("9_4_%1").arg(kPlayErrorId, 4, 10, QLatin1Char('0'));
    info.strEty = QStringLiteral("error");
    // The report time is the milliseconds since the epoch at the moment the report is built.
    info.strRt = QString::number(QDateTime::currentMSecsSinceEpoch());
    info.strEt = text;
    info.iValue = result.iErrorCode;
    info.stError.iErrorCode = result.iErrorCode;
    info.stError.strErrorMsg = result.strMsg;
    info.stError.strDeviceSerial = result.stDevDetail.strDevSerial;
    info.stError.strDeviceModel = result.stDevDetail.strCapability;
    info.stError.iChannelNo = result.stDevDetail.iChannelNo;
    info.stError.iPlayType = result.iParam;
    return CParamParse::BuildFireVideoInfoError(info);
}

void CMainWindow::ReportPlayError(stPlayResultParam *result, QString text)
{
    if (!result)
        return;
    const QString report = BuildPlayErrorReport(*result, text);
    if (!report.isEmpty())
        SendRequestToWeb(report);
}

// The grid's sound state and the engine volume are each set only if their own object exists.
void CMainWindow::SetWndVolume(int index, int volume)
{
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetWndSoundState(index, true, volume);
    if (m_previewManger)
        m_previewManger->SetWndVolume(index, volume);
}

// The last argument is 0 here and 1 in the playback variant below. That value is the only
// difference between the two.
void CMainWindow::SubToolCommandPreview(int type, int index)
{
    if (m_previewManger)
        m_previewManger->SubToolFunction(index, type, false, 0);
}

void CMainWindow::SubToolCommandPlayback(int type, int index)
{
    if (m_previewManger)
        m_previewManger->SubToolFunction(index, type, false, 1);
}

// The mode is remembered per device serial only for a preview window that has a serial.
// m_iZoomState takes the mode in every case.
void CMainWindow::SetWndZoomMode(int index, int mode, bool flag)
{
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetWndMouseMode(index, mode, flag);
    auto it = m_mapPreviewCameraInfo.find(index);
    if (it != m_mapPreviewCameraInfo.end() && !it->second.strDeviceSerial.isEmpty())
        m_mapZoomState[it->second.strDeviceSerial] = mode;
    m_iZoomState = mode;
}

void CMainWindow::SetWndRecordIndicator(int index, bool show, int third, bool fourth)
{
    // The grid's record state has no counterpart of the third value.
    Q_UNUSED(third)
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetWndRecordState(index, show, fourth);
}

void CMainWindow::ApplyVideoParam(stVideoParam param)
{
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetWndVideoParam(param, -1);
}

// Every "%d" is replaced and any other "%" sequence stays as written. For example, "error %d" with
// code 404 becomes "error 404".
QString CMainWindow::ResultErrorText(int code, const QString &message)
{
    // The page's text is shown as text: only its "%d" stand for the code.
    QString text = message;
    return text.replace(QStringLiteral("%d"), QString::number(code));
}

void CMainWindow::ShowResultError(int code, QString message)
{
    // The failure stays shown for 5000 ms.
    ShowFailure(ResultErrorText(code, message), 5000);
}
