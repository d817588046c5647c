/*
 * Keeps one process-wide, mutex-guarded map from a kind-and-key name to the hash of that field's
 * last value, so IsNew is true only for a first or changed value; a new name arriving at kMaxKeys
 * entries empties the whole map first, and Forget empties it on demand.
 */
#include "CFieldReadLog.h"

#include <functional>
#include <string_view>

namespace {
size_t HashOf(const QString &value)
{
    return std::hash<std::u16string_view>()(
        std::u16string_view(reinterpret_cast<const char16_t *>(value.utf16()), size_t(value.size())));
}
} // namespace

CFieldReadLog &CFieldReadLog::Instance()
{
    static CFieldReadLog log;
    return log;
}

bool CFieldReadLog::IsNew(char kind, const QString &key, const QString &value)
{
    const size_t hash = HashOf(value);
    const QString name = QLatin1Char(kind) + key;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_lastLogged.find(name);
    if (it != m_lastLogged.end()) {
        if (it.value() == hash)
            return false;
        it.value() = hash;
        return true;
    }
    if (m_lastLogged.size() >= kMaxKeys)
        m_lastLogged.clear();
    m_lastLogged.insert(name, hash);
    return true;
}

void CFieldReadLog::Forget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastLogged.clear();
}
