// Typed readers of one key of a page's JSON object. A missing key or a value
// of another JSON type gives the default. A read logs the key and the value
// it returns, with secret values masked, when the value is new for that key
// (CFieldReadLog).
#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>

// The string under the key, else the default.
QString ReadString(const QJsonObject &obj, const QString &key, const QString &def);

// A JSON number under the key: the whole number when it fits 32 bits, else 0.
// Anything else gives the default.
int ReadInt(const QJsonObject &obj, const QString &key, int def);

// A JSON number under the key truncated toward zero to 64 bits (0 when it
// does not fit). Anything else gives the default.
int64_t Readll(const QJsonObject &obj, const QString &key, int64_t def);
