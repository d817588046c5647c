// Arguments of the web capture: temporary upload credentials and the target
// of the uploaded picture.
#include "CParamParse.h"

#include "ParseHelpers.h"
#include "stCaptureParam.h"

#include "tressic/Tressic.h"

#include <QJsonValue>

namespace {

// The serial becomes part of an object key: no path separators, no control
// characters.
bool IsSafeKeyPart(const QString &text)
{
    // Any '/', '\\' or character of the Unicode control category rejects the whole text; an empty
    // text passes.
    for (const QChar ch : text) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

bool CParamParse::ParseCaptureParam(QString arguments, stCaptureParam *param)
{
    if (!param)
        return false;
    QJsonObject data;
    if (!webproto::ReadResponseData(arguments, data))
        return false;

    const QJsonValue serial = data.value(QStringLiteral("deviceSerial"));
    // The serial is checked before any field is written, so a refused capture leaves param
    // unchanged.
    if (serial.isString() && !IsSafeKeyPart(serial.toString())) {
        TRESSIC_LOGF(TRESSIC_ERROR, "CVorla",
                     "capture refused: the device serial holds a path separator or a control character");
        return false;
    }

    stCaptureParam &p = *param;
    // The key id and secret are decrypted whenever present; a missing key reads as empty, which
    // DecryptValue returns as empty without calling the decryptor.
    p.accessKeyId = DecryptValue(ReadString(data, QStringLiteral("accessKeyId"), QString()));
    p.accessKeySecret = DecryptValue(ReadString(data, QStringLiteral("accessKeySecret"), QString()));
    p.securityToken = ReadString(data, QStringLiteral("securityToken"), QString());
    p.captureMode = ReadInt(data, QStringLiteral("captureMode"), 0);
    p.stsType = ReadString(data, QStringLiteral("stsType"), QString());

    // Fields read through this lambda, and the numeric ones below, change only when the page sends
    // the expected JSON type; otherwise param keeps its previous value.
    auto decryptIfText = [&data](const char *key, QString &out) {
        const QJsonValue v = data.value(QLatin1String(key));
        if (v.isString())
            out = DecryptValue(v.toString());
    };
    decryptIfText("bucket", p.bucket);
    decryptIfText("object", p.object);
    const QJsonValue cname = data.value(QStringLiteral("cname"));
    if (cname.isDouble())
        p.cname = cname.toDouble() != 0.0;
    decryptIfText("endpoint", p.endpoint);
    decryptIfText("domain", p.domain);
    if (serial.isString())
        p.deviceSerial = serial.toString();
    const QJsonValue channel = data.value(QStringLiteral("channelNo"));
    if (channel.isDouble())
        p.channelNo = webproto::JsonNumberToInt(channel);
    // Nothing reads the tenant id; keep it as text whichever form the page uses.
    const QJsonValue tenant = data.value(QStringLiteral("tenantId"));
    // A string is kept as it is, and a number goes through a 64-bit integer to decimal text, e.g.
    // 42 becomes "42"; any other type leaves the field unchanged.
    if (tenant.isString())
        p.tenantId = tenant.toString();
    else if (tenant.isDouble())
        p.tenantId = QString::number(static_cast<qlonglong>(webproto::JsonNumberToInt64(tenant)));
    const QJsonValue devType = data.value(QStringLiteral("devType"));
    if (devType.isDouble())
        p.devType = webproto::JsonNumberToInt(devType);
    return true;
}
