/*
 * Matches the page's answers to the requests the program sent. Each request is kept as a pending
 * entry of its callBack, url and send tick. An answer is accepted once, and only while an entry
 * with the same pair is pending. m_pending holds entries in send order. Register, Accept and
 * PendingCount first drop timed-out entries from the front, and Register also drops the oldest
 * entry when kMaxPending is reached. Every public method takes m_mutex, and expire relies on the
 * caller holding it.
 */
#include "CTransRequestTracker.h"

#include "ParseHelpers.h"

#include "win32/Clock.h"

#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cassert>

namespace {

// The "request" object of a request text or of answer arguments.
bool ReadRequest(const QJsonObject &holder, QString &callBack, QString &url)
{
    // The request must be an object carrying both fields as strings; anything else gives false.
    const QJsonValue request = holder.value(QStringLiteral("request"));
    if (!request.isObject())
        return false;
    const QJsonValue cb = request.toObject().value(QStringLiteral("callBack"));
    const QJsonValue u = request.toObject().value(QStringLiteral("url"));
    if (!cb.isString() || !u.isString())
        return false;
    // The outputs are written only after both checks pass, so a false result leaves them as they
    // were.
    callBack = cb.toString();
    url = u.toString();
    return true;
}

// Text that is not JSON, or JSON that is not an object, gives an empty object, so every later
// lookup simply misses.
QJsonObject TopObject(const QString &text)
{
    const auto doc = webproto::ParseDocument(text);
    return doc && doc->isObject() ? doc->object() : QJsonObject();
}

} // namespace

CTransRequestTracker::CTransRequestTracker(uint64_t timeoutMs) : m_timeoutMs(timeoutMs) {}

bool CTransRequestTracker::ReadRequestText(const QString &requestText, QString *callBack, QString *url)
{
    const QJsonObject top = TopObject(requestText);
    // An empty object has no eventName, so non-JSON text fails here like any other event name.
    if (top.value(QStringLiteral("eventName")).toString() != QLatin1String("FireTransFunction"))
        return false;
    // Both pointers are dereferenced without a check and must not be null. A missing "arguments"
    // becomes an empty object, and ReadRequest then fails.
    return ReadRequest(top.value(QStringLiteral("arguments")).toObject(), *callBack, *url);
}

bool CTransRequestTracker::Register(const QString &requestText)
{
    QString callBack, url;
    if (!ReadRequestText(requestText, &callBack, &url))
        return false;
    Register(callBack, url);
    return true;
}

void CTransRequestTracker::Register(const QString &callBack, const QString &url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t now = win32::GetTickCount64();
    // Expiring first keeps stale entries from counting toward the cap and from pushing out live
    // ones.
    expire(now);
    // At the cap the oldest entry is dropped, so the new request always fits and the size never
    // exceeds kMaxPending.
    if (m_pending.size() >= kMaxPending)
        m_pending.pop_front();
    // Appending with the current tick keeps the deque in send order as long as the tick does not
    // go back, which is what CheckInvariants checks.
    m_pending.push_back({callBack, url, now});
}

bool CTransRequestTracker::Accept(const QString &arguments)
{
    QString callBack, url;
    // Answer arguments carry "request" at their top level, with no eventName check, unlike request
    // texts.
    if (!ReadRequest(TopObject(arguments), callBack, url))
        return false;
    return Accept(callBack, url);
}

bool CTransRequestTracker::Accept(const QString &callBack, const QString &url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    expire(win32::GetTickCount64());
    // The search takes the first match in send order, so two identical pending requests need two
    // Accept calls.
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const Pending &p) { return p.callBack == callBack && p.url == url; });
    if (it == m_pending.end())
        return false;
    m_pending.erase(it);
    return true;
}

void CTransRequestTracker::Forget(const QString &callBack)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Every entry with this callBack goes, whatever its url or age; nothing is expired here.
    m_pending.erase(
        std::remove_if(m_pending.begin(), m_pending.end(), [&](const Pending &p) { return p.callBack == callBack; }),
        m_pending.end());
}

size_t CTransRequestTracker::PendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    expire(win32::GetTickCount64());
    return m_pending.size();
}

bool CTransRequestTracker::CheckInvariants()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool ok = m_pending.size() <= kMaxPending &&
                    std::is_sorted(m_pending.begin(), m_pending.end(),
                                   [](const Pending &a, const Pending &b) { return a.sentMs < b.sentMs; });
    assert(ok);
    return ok;
}

void CTransRequestTracker::expire(uint64_t now)
{
    // The front is the oldest entry, so the loop stops at the first one still in time. The now >=
    // sentMs test keeps the subtraction from wrapping when an entry's tick lies ahead of now. With
    // a timeout of 5000 and sentMs 1000, now 6000 drops the entry and now 5999 keeps it.
    while (!m_pending.empty() && now >= m_pending.front().sentMs && now - m_pending.front().sentMs >= m_timeoutMs)
        m_pending.pop_front();
}
