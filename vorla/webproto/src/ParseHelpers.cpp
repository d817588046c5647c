/*
 * Small conversions from JSON values and text into ints, 64-bit values, objects, times and log
 * strings. Bad input gives 0, nullopt, false, noLimit or an unchanged output; none of the
 * functions throws.
 */
#include "ParseHelpers.h"

#include "CParamParse.h"

#include "tressic/Tressic.h"

#include <QDateTime>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace webproto {

int JsonNumberToInt(const QJsonValue &value)
{
    const double d = value.toDouble();
    // Only whole finite numbers pass: 2.5, NaN and infinity all give 0.
    if (!std::isfinite(d) || d != std::trunc(d))
        return 0;
    // The range is checked before the cast because converting an out-of-range double to int is
    // undefined. For example, 3e9 gives 0.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(d);
}

void SetText(const QJsonObject &obj, const char *key, QString &out)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isString())
        out = v.toString();
}

void SetInt(const QJsonObject &obj, const char *key, int &out)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isDouble())
        out = JsonNumberToInt(v);
}

int64_t JsonNumberToInt64(const QJsonValue &value)
{
    // Unlike JsonNumberToInt, fractions are truncated rather than rejected: 2.9 gives 2 and -2.9
    // gives -2.
    const double d = std::trunc(value.toDouble());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return 0;
    return static_cast<int64_t>(d);
}

std::optional<QJsonDocument> ParseDocument(const QString &text)
{
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // Both tests are needed. Empty or malformed text sets an error, and a null document also
    // yields nothing.
    if (err.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    return doc;
}

std::optional<QJsonObject> ParseTopObject(const QString &text)
{
    const auto doc = ParseDocument(text);
    if (!doc)
        return std::nullopt;
    // A JSON array gives an empty object, while non-JSON text gives nullopt; callers can tell the
    // two apart.
    return doc->isObject() ? doc->object() : QJsonObject();
}

bool ReadResponseData(const QString &arguments, QJsonObject &data)
{
    const auto top = ParseTopObject(arguments);
    QJsonObject response;
    if (!top || !CParamParse::ReadObject(*top, response, QStringLiteral("response")))
        return false;
    return CParamParse::ReadObject(response, data, QStringLiteral("data"));
}

QString CutUtf16(const QString &text, int units)
{
    if (text.size() <= units)
        return text;
    int n = units;
    // With "ab" followed by one surrogate pair (size 4), units 3 ends on the high half, so n
    // becomes 2 and "ab" is returned. The n > 0 test guards at(-1), and the earlier size test
    // makes at(n) valid.
    if (n > 0 && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
        --n;
    return text.left(n);
}

int64_t LimitSeconds(const QString &text, int64_t noLimit)
{
    bool ok = false;
    // Surrounding spaces are allowed: " 60 " gives 60, while "abc" or "" gives 0.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    // For example, -5 and 253402300800 both give noLimit.
    if (v < 0 || v > kMaxPlausibleSeconds)
        return noLimit;
    return v;
}

std::optional<int64_t> LocalTimeSeconds(const QString &text)
{
    // Without a time spec QDateTime reads the text as local time, so the seconds depend on the
    // local zone.
    const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid())
        return std::nullopt;
    return dt.toSecsSinceEpoch();
}

int DecimalTextToInt(const QString &text)
{
    bool ok = false;
    // Trailing characters make the conversion fail: "12a" gives 0.
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

std::string MaskedForLog(const QString &key, const QString &value)
{
    if (value.isEmpty())
        return std::string();
    // A value under a secret key name is hidden whole; otherwise only the secrets found inside it
    // are masked.
    if (tressic::IsSecretName(key.toStdString()))
        return "***";
    return tressic::MaskSecrets(value.toStdString());
}

} // namespace webproto
