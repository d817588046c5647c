// CNetStreamLogic: the device's own HTTP API, relayed by the service's
// passthrough (corridor mode and 3D positioning), and the PTZ commands of the
// play window's panel. Each request has its own client and blocks its caller;
// nothing is retried.
#include "CNetStreamLogic.h"

#include "CCurlClient.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CTimePrint.h"
#include "tressic/Tressic.h"

#include <mutex>

namespace {

// Module tag that every log line of this file carries.
const char kModule[] = "CVorla";
// What a log line shows of a request or an answer.
const size_t kLogExcerptBytes = 2048;

// g_caMutex guards g_caFile: SetDeviceApiCaFile writes it and each SendDeviceRequest copies it,
// possibly from different threads, so a path is never read while it is being replaced.
std::mutex g_caMutex;
std::string g_caFile;

// Chooses between the client's GetSecure and PutSecure calls in SendDeviceRequest.
enum class Verb { Get, Put };

// One request to the passthrough. False (no request) when the page switched
// the device API off or the header values cannot go into a request head;
// else the client's result is 0 and answer holds the body.
bool SendDeviceRequest(Verb verb, const CNetStreamLogic::DeviceApiTarget &target, const QString &url,
                       const QString &body, std::string &answer, int &code)
{
    // code is reset first, so a false return always leaves it at 0. Callers test the bool before
    // they look at code.
    code = 0;
    if (!target.enabled)
        return false;
    std::vector<std::string> headers;
    // The header lines are built before any client exists. If they are refused, nothing is sent
    // and the function returns false with code still 0.
    if (!CParamParse::BuildDeviceXmlHeaders(target.accessToken, QString::fromStdString(target.serial), headers)) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : device request refused: control character in a header value",
                   "SendDeviceRequest", __LINE__);
        return false;
    }
    // A new client is made for each call, so headers and the CA path never carry over from one
    // request to the next.
    CCurlClient client;
    for (const std::string &line : headers)
        client.AddHeader(line);
    {
        std::lock_guard<std::mutex> lock(g_caMutex);
        // The CA path is copied under the lock. A SetDeviceApiCaFile call that comes after this
        // copy only affects later requests.
        client.SetCaPath(g_caFile);
    }
    const std::string to = url.toStdString();
    // The URL is logged with secrets masked. Body and answer are masked and cut to
    // kLogExcerptBytes.
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : strUrl=:%s", "SendDeviceRequest", __LINE__,
               tressic::MaskSecrets(to).c_str());
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : strBody= :%s", "SendDeviceRequest", __LINE__,
               tressic::MaskedExcerpt(body.toStdString(), kLogExcerptBytes).c_str());
    code = verb == Verb::Get ? client.GetSecure(to, answer) : client.PutSecure(to, body.toStdString(), answer);
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : strResponse =:%s", "SendDeviceRequest", __LINE__,
               tressic::MaskedExcerpt(answer, kLogExcerptBytes).c_str());
    if (code != 0)
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : device request failed:%d", "SendDeviceRequest", __LINE__, code);
    // True even when code is non-zero. Callers add their own code != 0 test, which lets them tell
    // a refused request (false) apart from a transport failure (true, code set).
    return true;
}

} // namespace

void CNetStreamLogic::SetDeviceApiCaFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_caFile = path;
}

// Takes one snapshot of the config and the bound channel. Every later step of a request then uses
// the same serial, channel and token, even if the channel is rebound meanwhile.
CNetStreamLogic::DeviceApiTarget CNetStreamLogic::GetDeviceApiTarget() const
{
    const CPublicConfig *config = CPublicConfig::GetInstance();
    const stBoundChannel bound = GetBoundChannel();
    DeviceApiTarget target;
    target.enabled = config->IsSupportTOVEK();
    target.proxyUrl = config->GetDeviceProxyUrl();
    target.accessToken = config->GetAccessToken();
    target.serial = bound.strDeviceSerial;
    target.channelNo = bound.iChannelNo;
    return target;
}

// False when the request is refused or fails; otherwise the result is whatever the XML parse
// returns.
bool CNetStreamLogic::ReadCapabilities(const DeviceApiTarget &target)
{
    const QString url = CParamParse::BuildCapabilitiesUrl(target.proxyUrl, target.channelNo);
    std::string answer;
    int code = 0;
    if (!SendDeviceRequest(Verb::Get, target, url, QString(), answer, code) || code != 0)
        return false;
    return CParamParse::ParseCapabilitiesXml(QString::fromStdString(answer));
}

bool CNetStreamLogic::ReadCorridorEnable(const DeviceApiTarget &target)
{
    const QString url = CParamParse::BuildCorridorUrl(target.proxyUrl, target.channelNo);
    std::string answer;
    int code = 0;
    if (!SendDeviceRequest(Verb::Get, target, url, QString(), answer, code) || code != 0)
        return false;
    return CParamParse::ParseCorridorXml(QString::fromStdString(answer));
}

// PUTs the corridor XML for enable. Only a refused request returns false; a failed transport or an
// error code is just logged.
bool CNetStreamLogic::SwitchCorridor(const DeviceApiTarget &target, bool enable)
{
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : --------------------调用走廊模式接口----------------------",
               "DoCorridorEnable", __LINE__);
    const QString url = CParamParse::BuildCorridorUrl(target.proxyUrl, target.channelNo);
    std::string answer;
    int code = 0;
    if (!SendDeviceRequest(Verb::Put, target, url, CParamParse::BuildCorridorXml(enable), answer, code))
        return false;
    if (code != 0)
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : 设置走廊模式失败:%d", "DoCorridorEnable", __LINE__, code);
    // The device's answer is only logged: callers learn that the request was allowed.
    return true;
}

// The CTimePrint object lives until the return, so it times the whole read, target snapshot
// included.
bool CNetStreamLogic::GetDevCapabilities()
{
    CTimePrint timing(3185, "CNetStreamLogic::GetDevCapabilities", "ZLEM", 0);
    return ReadCapabilities(GetDeviceApiTarget());
}

bool CNetStreamLogic::GetCorridorEnable()
{
    CTimePrint timing(3240, "CNetStreamLogic::GetCorridorEnable", "ZLEM", 0);
    return ReadCorridorEnable(GetDeviceApiTarget());
}

bool CNetStreamLogic::DoCorridorEnable(bool enable)
{
    return SwitchCorridor(GetDeviceApiTarget(), enable);
}

bool CNetStreamLogic::DoStart3DZoom(stPointFrame point)
{
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : --------------------调用后台3d放大接口----------------------",
               "DoStart3DZoom", __LINE__);
    const DeviceApiTarget target = GetDeviceApiTarget();
    // point.bDirect goes into the URL, and the whole point goes into the XML body.
    const QString url = CParamParse::BuildPosition3DUrl(target.proxyUrl, target.channelNo, point.bDirect);
    std::string answer;
    int code = 0;
    if (!SendDeviceRequest(Verb::Put, target, url, CParamParse::BuildPosition3DXml(point), answer, code) || code != 0)
        return false;
    return CParamParse::ParsePosition3DResponse(QString::fromStdString(answer));
}

// Calls the SDK directly rather than the passthrough, and reports exactly once per call.
void CNetStreamLogic::DoPTZCtrl(stPTZCtrlParam param)
{
    const stBoundChannel bound = GetBoundChannel();
    // Preset to success with error 0. The failure branch overwrites the type and fills in the
    // SDK's last error code.
    stPlayResultParam result(PLAYRESULT_PTZ_DONE, m_iWndIndex, 0);
    if (m_tesmar.Tesmar_PTZCtrlEx_SDK(bound.strDeviceSerial, bound.iChannelNo, param.iCommand, param.iAction,
                                      param.iSpeed) != 0) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : ptzcontrol failed，Tesmar_PTZCtrlEx failed:%s", "DoPTZCtrl",
                   __LINE__, CTesmarWapper::GetLastErrorText().c_str());
        result.enMsgType = PLAYRESULT_PTZ_FAILED;
        result.iErrorCode = CTesmarWapper::Tesmar_GetLastErrorCode_SDK();
    } else {
        TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : ptzcontrol success", "DoPTZCtrl", __LINE__);
    }
    Report(result);
}

// The slots forward to the Do methods; the 3D zoom slot drops the bool result.
void CNetStreamLogic::slot_PTZCtrl(stPTZCtrlParam param)
{
    DoPTZCtrl(param);
}

void CNetStreamLogic::slot_Start3DZoom(stPointFrame point)
{
    DoStart3DZoom(point);
}
