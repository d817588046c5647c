/*
 * Parses and rewrites the page's JSON texts with QJsonDocument. ParseSetFrame checks a frame
 * request and fills its flags. UrlDecode replaces a percent-encoded "arguments" string with the
 * object it encodes. MakePipeId makes a new pipe name for each start. Failures are logged with
 * secrets masked, and return false or the input unchanged.
 */
#include "DraxelJson.h"

#include "tressic/Tressic.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUuid>

namespace {
const char *kModule = "CVorla";

std::string Masked(const QString &text)
{
    return tressic::MaskSecrets(text.toStdString());
}
} // namespace

bool ParseSetFrame(const QString &strJson, ST_FRAME_REQ &req)
{
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(strJson.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject obj = doc.object();
    const QJsonValue name = obj.value("ocxName");
    // A missing ocxName passes this check but reads as an empty string and fails the next one, so
    // an absent name and a non-string name are both refused.
    if (!name.isUndefined() && !name.isString()) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "ParseSetFrame error no ocxName.");
        return false;
    }
    if (name.toString() != QLatin1String("preview")) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "ParseSetFrame error ocxName.");
        return false;
    }
    // The request is built in a local and copied to req only on success, so a failed parse leaves
    // the caller's request unchanged. Absent flags keep their default of true.
    ST_FRAME_REQ out;
    out.iExeType = 1;
    // A present key that is not a bool reads as false; for example, "destroyPre":"yes" gives
    // false.
    if (obj.contains("destroyPre"))
        out.bDestroyPre = obj.value("destroyPre").toBool(false);
    if (obj.contains("embed"))
        out.bEmbed = obj.value("embed").toBool(false);
    req = out;
    return true;
}

QString UrlDecode(const QString &strJson)
{
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(strJson.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "Web向OCX发送的Json格式错误,字符串为:%s", Masked(strJson).c_str());
        return strJson;
    }
    // A valid document that is not an object, such as an array, comes back as given.
    if (!doc.isObject())
        return strJson;
    QJsonObject obj = doc.object();
    const QJsonValue args = obj.value("arguments");
    if (!args.isString())
        return strJson;
    // Each valid %XX becomes one byte; a '%' not followed by two hex digits
    // stays as it is, so a literal '%' in an unencoded text still passes.
    const QByteArray decoded =
        QByteArray::fromStdString(tressic::PercentDecode(args.toString().toUtf8().toStdString()));
    // If the decoded text does not parse, the original text is returned, not the decoded one.
    QJsonDocument argDoc = QJsonDocument::fromJson(decoded, &err);
    if (err.error != QJsonParseError::NoError) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "arguments参数UrlDecode解码后,转成QJsonObject对象失败,解码后字符串为:%s",
                     tressic::MaskSecrets(decoded.toStdString()).c_str());
        return strJson;
    }
    // A decoded text that parses but is not an object, such as an array, becomes an empty object.
    obj.insert("arguments", argDoc.isObject() ? argDoc.object() : QJsonObject());
    // For example, "arguments":"%7B%22a%22%3A1%7D" becomes "arguments":{"a":1}, and the whole
    // document is re-serialised as indented JSON.
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Indented));
}

QString MakePipeId()
{
    return QUuid::createUuid().toString().toUpper();
}
