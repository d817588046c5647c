/*
 * Reads a string, int or 64-bit value from a JSON object, using the default when the key is
 * missing or of another type. Each result is logged under kModule only when CFieldReadLog reports
 * it as new for that type letter and key. String values are logged through MaskedForLog.
 */
#include "FieldReaders.h"

#include "CFieldReadLog.h"

#include "ParseHelpers.h"

#include "tressic/Tressic.h"

#include <QJsonValue>

namespace {
const char *const kModule = "CVorla";
}

QString ReadString(const QJsonObject &obj, const QString &key, const QString &def)
{
    QString result = def;
    const QJsonValue v = obj.value(key);
    if (v.isString())
        result = v.toString();
    // The logged value is the result, the default included. The letter keeps a key read as text
    // apart from the same key read as a number.
    if (CFieldReadLog::Instance().IsNew('s', key, result))
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "sKey=%s, Value = %s", key.toUtf8().constData(),
                     webproto::MaskedForLog(key, result).c_str());
    return result;
}

int ReadInt(const QJsonObject &obj, const QString &key, int def)
{
    int result = def;
    const QJsonValue v = obj.value(key);
    // A present number that is fractional or outside 32 bits gives 0, not def.
    if (v.isDouble())
        result = webproto::JsonNumberToInt(v);
    if (CFieldReadLog::Instance().IsNew('i', key, QString::number(result)))
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "sKey=%s, Value = %d", key.toUtf8().constData(), result);
    return result;
}

int64_t Readll(const QJsonObject &obj, const QString &key, int64_t def)
{
    int64_t result = def;
    const QJsonValue v = obj.value(key);
    // A present number beyond 64 bits, or not finite, gives 0, not def.
    if (v.isDouble())
        result = webproto::JsonNumberToInt64(v);
    if (CFieldReadLog::Instance().IsNew('l', key, QString::number(result)))
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "sKey=%s, Value = %lld", key.toUtf8().constData(),
                     static_cast<long long>(result));
    return result;
}
