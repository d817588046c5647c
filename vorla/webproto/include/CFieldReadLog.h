// What the typed field readers have logged: a key's value is logged when it
// is read the first time or differs from the value last logged under that
// key. The page sends the same channel settings with every start, and a
// flood of starts would otherwise fill the log (and hold up the GUI thread)
// with lines that say nothing new. Thread-safe; values are kept as hashes,
// never as text, so no secret stays in memory because of the log.
#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <mutex>

class CFieldReadLog {
public:
    static CFieldReadLog &Instance();

    // True when key = value is to be logged; remembers it as the last one.
    // A key read as text and as a number (kind 's', 'i', 'l') is two keys.
    bool IsNew(char kind, const QString &key, const QString &value);
    // Every key reads as never logged (a test starts from a clean state).
    void Forget();

private:
    // Keys come from the code; the bound only keeps odd callers in check.
    static constexpr int kMaxKeys = 512;

    std::mutex m_mutex;
    QHash<QString, size_t> m_lastLogged; // kind and key -> hash of its value
};
