// Conversions shared by the argument parsers.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <optional>

namespace webproto {

// Seconds from 1970 up to the end of year 9999: anything beyond is no time.
constexpr int64_t kMaxPlausibleSeconds = 253402300799LL;

// A JSON number as ReadInt converts it: whole and inside 32 bits, else 0.
int JsonNumberToInt(const QJsonValue &value);

// A JSON number truncated toward zero to 64 bits; 0 when it does not fit.
int64_t JsonNumberToInt64(const QJsonValue &value);

// The value under key when it is a string (SetText) or a number as
// JsonNumberToInt converts it (SetInt); out stays as it was otherwise.
void SetText(const QJsonObject &obj, const char *key, QString &out);
void SetInt(const QJsonObject &obj, const char *key, int &out);

// Parses the argument text; nullopt when it is not JSON.
std::optional<QJsonDocument> ParseDocument(const QString &text);

// The top object of the argument text, empty when the JSON is no object;
// nullopt when the text is not JSON.
std::optional<QJsonObject> ParseTopObject(const QString &text);

// The object under "response" -> "data" of the argument text; false (data
// untouched) when the text is not JSON or either object is missing.
bool ReadResponseData(const QString &arguments, QJsonObject &data);

// The first `units` UTF-16 units of the text, one less when the cut would
// split a surrogate pair.
QString CutUtf16(const QString &text, int units);

// A limit in seconds from decimal text: 0 when the text is not a number,
// the value when it lies in 0..kMaxPlausibleSeconds, else noLimit.
int64_t LimitSeconds(const QString &text, int64_t noLimit);

// "yyyy-MM-dd hh:mm:ss" read as local time, in seconds since 1970 UTC;
// nullopt when the text is not such a time.
std::optional<int64_t> LocalTimeSeconds(const QString &text);

// A decimal number in text, 0 when it is not one.
int DecimalTextToInt(const QString &text);

// The secret-masked form of a value read under a key, for the log.
std::string MaskedForLog(const QString &key, const QString &value);

} // namespace webproto
