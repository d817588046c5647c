/*
 * Sends one form-encoded POST that moves a device channel to a preset, and turns the result into
 * an Outcome. FromConfig fills a Request from the shared configuration. BuildUrl and BuildBody
 * turn that Request into the target address and the body. Call sends the request on the calling
 * thread and logs every outcome. Start runs Call on Qt's thread pool. The CA bundle path is
 * process-wide state kept under a mutex and read at each call, so a SetCaFile affects every later
 * call.
 */
#include "CDevicePresetCall.h"

#include "CCurlClient.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CloudAddress.h"
#include "PageText.h"

#include "tressic/Tressic.h"

#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace {

std::mutex g_caMutex;
std::string g_caFile;

// Returns a copy made under the lock, so a SetCaFile on another thread cannot change the string
// while a call is reading it.
std::string CaFile()
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    return g_caFile;
}

// One form field, name=value, with the value percent-encoded by Qt; for example "a b&c" becomes
// "a%20b%26c", so a value can never split the body into extra fields.
std::string Field(const char *name, const QString &value)
{
    return std::string(name) + "=" + QUrl::toPercentEncoding(value).toStdString();
}

} // namespace

void CDevicePresetCall::SetCaFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_caFile = path;
}

CDevicePresetCall::Request CDevicePresetCall::FromConfig(const QString &deviceSerial, const QString &channelCode,
                                                         int presetIndex)
{
    const CPublicConfig *config = CPublicConfig::GetInstance();
    Request request;
    request.platAddr = config->GetPlatAddr();
    request.accessToken = config->GetAccessToken();
    request.platformId = config->GetPlatformId();
    request.deviceSerial = deviceSerial;
    request.channelCode = channelCode;
    request.presetIndex = presetIndex;
    return request;
}

QString CDevicePresetCall::BuildUrl(const QString &platAddr)
{
    // An address that the address rule does not admit gives an empty string, and Call refuses on
    // that empty URL before any token leaves.
    QString base = CheckedCloudAddress(platAddr, QString());
    if (base.isEmpty())
        return QString();
    // Trailing slashes are removed so that "host/" and "host" both yield "host/api/route/..." with
    // no double slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QStringLiteral("%1/api/route/opdo/operate/preset/ctl").arg(base);
}

std::string CDevicePresetCall::BuildBody(const Request &request)
{
    return Field("accessToken", request.accessToken) + "&" + Field("platformId", request.platformId) + "&" +
           Field("deviceId", request.deviceSerial) + "&" + Field("channelId", request.channelCode) + "&" +
           Field("cmd", QString::number(kCommandPreset)) + "&" + Field("size", QString::number(request.presetIndex));
}

CDevicePresetCall::Outcome CDevicePresetCall::Call(const Request &request)
{
    const QString url = BuildUrl(request.platAddr);
    if (url.isEmpty()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Vorla", "preset call refused: the platform address is not admitted");
        return Outcome::Refused;
    }
    const std::string body = BuildBody(request);
    CCurlClient client;
    // Read anew for each call, so a SetCaFile made before Start applies to that call.
    client.SetCaPath(CaFile());
    client.AddHeader("Content-Type:application/x-www-form-urlencoded");
    // The length is the byte size of the body, which is plain ASCII after percent-encoding.
    client.AddHeader("Content-Length:" + std::to_string(body.size()));
    std::string response;
    const int rc = client.PostSecure(url.toStdString(), body, response);
    if (rc != 0) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Vorla", "调用预置点是失败,Curl库返回的错误码:%d", rc);
        return Outcome::TransferFailed;
    }
    // The raw answer reaches the log only through LogText, masked and cut to its limit.
    const std::string shown = page::LogText(response);
    TRESSIC_LOGF(TRESSIC_INFO, "Vorla", "preset call answer: %s", shown.c_str());
    // ParseApiCode on the whole answer text decides between Done and ApiFailed; a transfer that
    // succeeds can still fail here.
    if (!CParamParse::ParseApiCode(QString::fromStdString(response))) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Vorla", "调用预置点是失败,接口返回错误信息:%s", shown.c_str());
        return Outcome::ApiFailed;
    }
    return Outcome::Done;
}

QFuture<CDevicePresetCall::Outcome> CDevicePresetCall::Start(const Request &request)
{
    // The lambda captures the Request by value, so the caller's Request may go away before the
    // pool thread runs.
    return QtConcurrent::run([request] { return Call(request); });
}
