// Arguments of the page's initialisation.
#include "CParamParse.h"

#include "CPublicConfig.h"
#include "CloudAddress.h"
#include "ParseHelpers.h"
#include "stInitParam.h"

#include "tressic/Tressic.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// Module name passed to every log call in this file.
const char *const kModule = "CVorla";

bool ReadFlag(const QJsonObject &obj, const char *key, int def)
{
    // Any non-zero integer is true, and a missing key uses def, so ReadFlag(obj, "isRecord", 1) is
    // true when the page omits it.
    return ReadInt(obj, QLatin1String(key), def) != 0;
}

// A credential the page says it encrypted. False when a non-empty value does
// not decrypt: a key that silently became empty would only fail much later.
bool ReadCredential(const QJsonObject &data, const char *key, bool encrypted, QString &out)
{
    // An empty value passes as empty in both modes, since TryDecryptValue accepts empty input.
    const QString sent = ReadString(data, QLatin1String(key), QString());
    if (!encrypted) {
        out = sent;
        return true;
    }
    if (CParamParse::TryDecryptValue(sent, out))
        return true;
    TRESSIC_LOGF(TRESSIC_ERROR, kModule, "%s could not be decrypted; initialisation refused", key);
    return false;
}

// The page's address, or `current` when it names none that the address rule accepts.
QString AcceptedAddress(const QString &sent, const QString &current, const char *what)
{
    if (sent.isEmpty())
        return current;
    // An empty result from CheckedCloudAddress means the address was rejected, which here keeps
    // current.
    const QString checked = CheckedCloudAddress(sent, QString());
    if (checked.isEmpty()) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s from the page is not an https address with a host; ignored", what);
        return current;
    }
    return checked;
}

void ReadAddresses(const QJsonObject &data, const QJsonValue &configs, stInitParam &p)
{
    QString auth;
    QString plat;
    if (configs.isArray()) {
        // The last entry with an acceptable value wins for each name.
        for (const QJsonValue &item : configs.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject entry = item.toObject();
            // Each entry is checked for both names; an entry whose key matches neither name yields
            // empty, which keeps the previous value.
            plat = AcceptedAddress(CParamParse::ReadConfigValue(entry, QStringLiteral("qv.domain"), QString()), plat,
                                   "qv.domain");
            auth = AcceptedAddress(CParamParse::ReadConfigValue(entry, QStringLiteral("qv.authDomain"), QString()),
                                   auth, "qv.authDomain");
        }
    } else {
        // Without a configs array, the addresses come from the QUVEX_AuthAddr and QUVEX_PlatAddr
        // keys of data instead.
        auth =
            AcceptedAddress(ReadString(data, QStringLiteral("QUVEX_AuthAddr"), QString()), QString(), "QUVEX_AuthAddr");
        plat =
            AcceptedAddress(ReadString(data, QStringLiteral("QUVEX_PlatAddr"), QString()), QString(), "QUVEX_PlatAddr");
    }
    // A name still empty after either path falls back to the built-in cloud default.
    p.authAddr = auth.isEmpty() ? DefaultCloudAuthAddr() : auth;
    p.platAddr = plat.isEmpty() ? DefaultCloudPlatAddr() : plat;
}

} // namespace

bool CParamParse::ParseInitParam(QString arguments, stInitParam *param)
{
    if (!param)
        return false;
    const auto parsed = webproto::ParseTopObject(arguments);
    if (!parsed)
        return false;
    const QJsonObject &top = *parsed;
    stInitParam &p = *param;

    p.type = ReadString(top, QStringLiteral("type"), QString());
    p.layout = ReadInt(top, QStringLiteral("layout"), 0);
    // A layout of 0, a missing one included, defers to the layout stored in the configuration.
    if (p.layout == 0)
        p.layout = CPublicConfig::GetInstance()->GetLayout(false);
    p.iConfigItem = ReadInt(top, QStringLiteral("iConfigItem"), 0);
    p.iPreviewHideItem = ReadInt(top, QStringLiteral("iPreviewHideItem"), 0);
    p.iPlayBackHideItem = ReadInt(top, QStringLiteral("iPlayBackHideItem"), 0);
    p.isRecord = ReadFlag(top, "isRecord", 1);
    // A missing isPtzRight reads as -1, which stays distinct from an explicit 0.
    p.isPtzRight = ReadInt(top, QStringLiteral("isPtzRight"), -1);
    p.userName = ReadString(top, QStringLiteral("userName"), QString());
    // waterMark is read as text and converted to a number; any non-zero result turns it on.
    p.waterMark = webproto::DecimalTextToInt(ReadString(top, QStringLiteral("waterMark"), QString())) != 0;
    p.iWndType = ReadInt(top, QStringLiteral("iWndType"), 0);
    p.isSetPos = ReadInt(top, QStringLiteral("isSetPos"), 0);
    p.playBackAlarmOverlyingEnable = ReadFlag(top, "playBackAlarmOverlyingEnable", 0);
    p.intelligenceEnable = ReadFlag(top, "intelligenceEnable", 0);
    p.motionDetectEnable = ReadFlag(top, "motionDetectEnable", 0);

    QJsonObject response;
    QJsonObject data;
    // The fields above are written before this check, so a missing response or data object returns
    // false with param already partly filled.
    if (!ReadObject(top, response, QStringLiteral("response")) || !ReadObject(response, data, QStringLiteral("data")))
        return false;
    const QJsonValue configs = data.value(QStringLiteral("configs"));

    p.videoLevel = ReadInt(data, QStringLiteral("videoLevel"), 0);
    // isEncrypt decides for both credentials below whether they are decrypted.
    p.isEncrypt = ReadFlag(data, "isEncrypt", 0);
    // The token is read before the app key, so a token that fails to decrypt returns before appKey
    // is touched.
    if (!ReadCredential(data, "quvexToken", p.isEncrypt, p.quvexToken) ||
        !ReadCredential(data, "appKey", p.isEncrypt, p.appKey))
        return false;
    // The object-storage key id and secret of this command are used by
    // nothing, so they are neither decrypted nor kept.
    p.accessKeyId.clear();
    p.accessKeySecret.clear();
    // Values inside data override the top-level userName and waterMark read earlier, which serve
    // as defaults; e.g. a top-level waterMark that is on, with none in data, stays on through the
    // default "1".
    p.userName = ReadString(data, QStringLiteral("userName"), p.userName);
    p.waterMark = webproto::DecimalTextToInt(ReadString(data, QStringLiteral("waterMark"),
                                                        p.waterMark ? QStringLiteral("1") : QStringLiteral("0"))) != 0;
    // A missing limit is passed on as empty text, with 0 as the fallback.
    p.Limited_start = webproto::LimitSeconds(ReadString(data, QStringLiteral("Limited_start"), QString()), 0);
    p.Limited_end = webproto::LimitSeconds(ReadString(data, QStringLiteral("Limited_end"), QString()), 0);
    p.showSubTool = ReadFlag(data, "showSubTool", 1);
    p.showMainTool = ReadFlag(data, "showMainTool", 1);
    p.accessToken = ReadString(data, QStringLiteral("accessToken"), QString());
    p.bucket = ReadString(data, QStringLiteral("bucket"), QString());
    p.object = ReadString(data, QStringLiteral("object"), QString());
    p.uploadUrl = ReadString(data, QStringLiteral("uploadUrl"), QString());
    p.platformId = ReadString(data, QStringLiteral("platformId"), QString());

    ReadAddresses(data, configs, p);

    // Each switch is written only when data holds a value of 0 or more; a missing or negative
    // value keeps the field as it was.
    struct Switch {
        const char *key;
        bool stInitParam::*field;
    } const switches[] = {
        {"supportTOVEK", &stInitParam::supportTOVEK},
        {"supportNewPos", &stInitParam::supportNewPos},
        {"supportPick", &stInitParam::supportPick},
        {"supportChangLog", &stInitParam::supportChangLog},
        {"supportFastStream", &stInitParam::supportFastStream},
    };
    for (const Switch &s : switches) {
        const int v = ReadInt(data, QLatin1String(s.key), -1);
        if (v >= 0)
            p.*(s.field) = v != 0;
    }

    // The platform id is logged at info level on every successful parse.
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "strPlatformId = %s ", p.platformId.toUtf8().constData());
    return true;
}
