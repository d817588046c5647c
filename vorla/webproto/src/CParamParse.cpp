/*
 * Reads the page's command envelope and values inside JSON objects. ParseWebRequest splits a
 * request into its function name and re-serialised argument object. ReadObject and ReadConfigValue
 * pick values out of objects that are already parsed. TryDecryptValue and DecryptValue turn
 * encrypted text into plain text through the shared configuration's RSA decryption.
 */
#include "CParamParse.h"

#include "ParseHelpers.h"

#include "tressic/Tressic.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include "CPublicConfig.h"

bool CParamParse::ParseWebRequest(std::string request, std::string &funcName, std::string &arguments)
{
    // A reused variable must never carry the previous command's values.
    funcName.clear();
    arguments.clear();

    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(request), &err);
    if (err.error != QJsonParseError::NoError || doc.isNull())
        return false;
    // A top-level array, or any other non-object document, reads as an empty object and then fails
    // the funcName check below.
    const QJsonObject obj = doc.isObject() ? doc.object() : QJsonObject();
    const QJsonValue name = obj.value(QStringLiteral("funcName"));
    if (!name.isString())
        return false;
    funcName = name.toString().toStdString();
    const QJsonValue args = obj.value(QStringLiteral("arguments"));
    // Arguments that are missing or not an object leave arguments empty, and the call still
    // succeeds.
    if (args.isObject())
        arguments = QJsonDocument(args.toObject()).toJson(QJsonDocument::Indented).toStdString();
    return true;
}

bool CParamParse::ReadObject(const QJsonObject &obj, QJsonObject &out, QString key)
{
    if (obj.isEmpty())
        return false;
    const QJsonValue v = obj.value(key);
    if (!v.isObject())
        return false;
    out = v.toObject();
    return true;
}

QString CParamParse::ReadConfigValue(const QJsonObject &entry, const QString &name, const QString &def)
{
    QString value;
    if (ReadString(entry, QStringLiteral("key"), QString()) == name)
        value = ReadString(entry, QStringLiteral("value"), QString());
    // An entry whose key names something else, or whose value is empty, yields def.
    return value.isEmpty() ? def : value;
}

bool CParamParse::TryDecryptValue(const QString &value, QString &plain)
{
    plain.clear();
    // Empty input is accepted as empty plain text without calling the decryptor.
    if (value.isEmpty())
        return true;
    std::string out;
    CPublicConfig::GetInstance()->RsaDecrypt(value.toUtf8().toStdString(), out);
    plain = QString::fromUtf8(out.data(), static_cast<int>(out.size()));
    if (plain.isEmpty()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "CVorla", "an encrypted value could not be decrypted");
        return false;
    }
    return true;
}

QString CParamParse::DecryptValue(QString value)
{
    QString plain;
    TryDecryptValue(value, plain);
    return plain;
}
