// Interim bodies of the page side (page commands, start-up client report,
// event sending), replaced as a whole by the page-command work.
#include "CMainWindow.h"

#include "CParamParse.h"
#include "CPublicConfig.h"
#include "hostlink/CommunicationWithOcx.h"
#include "tressic/Tressic.h"

namespace {
const char *kModule = "CVorla";

void NotYetServed(const char *what)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "%s: not yet served", what);
}
} // namespace

void CMainWindow::SendRequestToWeb(const QString &strEvent)
{
    if (strEvent.isEmpty())
        return;
    if (!m_bSendThreadStarted) {
        m_webRequest.StartSendThread();
        m_bSendThreadStarted = true;
    }
    m_webRequest.PushRequest(m_pCommunication, strEvent);
}

void CMainWindow::GetRSAPubKey()
{
    if (m_strPubKey.empty())
        CPublicConfig::GetInstance()->GenerateRsaKeyPair(m_strPubKey, m_strPriKey);
}

void CMainWindow::ReportClientInfo()
{
    SendRequestToWeb(
        CParamParse::BuildFireOcxVersion(CParamParse::ProgramVersion(), QString::fromStdString(m_strPubKey)));
}

void CMainWindow::webInitParam(std::string)
{
    NotYetServed("Init");
}

void CMainWindow::webStartPreview(std::string)
{
    NotYetServed("StartPreview");
}

void CMainWindow::webStartPlayback(std::string)
{
    NotYetServed("StartPlayback");
}

void CMainWindow::webStopAllPreview()
{
    NotYetServed("StopAllPreview");
}

void CMainWindow::webStopAllPlayback()
{
    NotYetServed("StopAllPlayback");
}

void CMainWindow::webCaptureJPG(std::string)
{
    NotYetServed("CaptureJPG");
}

void CMainWindow::webChangeMode(int)
{
    NotYetServed("ChangeMode");
}

void CMainWindow::webRequest(std::string)
{
    NotYetServed("page request");
}
