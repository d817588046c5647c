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
    const QJsonValue request = holder.value(QStringLiteral("request"));
    if (!request.isObject())
        return false;
    const QJsonValue cb = request.toObject().value(QStringLiteral("callBack"));
    const QJsonValue u = request.toObject().value(QStringLiteral("url"));
    if (!cb.isString() || !u.isString())
        return false;
    callBack = cb.toString();
    url = u.toString();
    return true;
}

QJsonObject TopObject(const QString &text)
{
    const auto doc = webproto::ParseDocument(text);
    return doc && doc->isObject() ? doc->object() : QJsonObject();
}

} // namespace

CTransRequestTracker::CTransRequestTracker(uint64_t timeoutMs) : timeoutMs_(timeoutMs) {}

bool CTransRequestTracker::Register(const QString &requestText)
{
    const QJsonObject top = TopObject(requestText);
    if (top.value(QStringLiteral("eventName")).toString() != QLatin1String("FireTransFunction"))
        return false;
    QString callBack, url;
    if (!ReadRequest(top.value(QStringLiteral("arguments")).toObject(), callBack, url))
        return false;
    Register(callBack, url);
    return true;
}

void CTransRequestTracker::Register(const QString &callBack, const QString &url)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t now = win32::GetTickCount64();
    expire(now);
    if (pending_.size() >= kMaxPending)
        pending_.pop_front();
    pending_.push_back({callBack, url, now});
}

bool CTransRequestTracker::Accept(const QString &arguments)
{
    QString callBack, url;
    if (!ReadRequest(TopObject(arguments), callBack, url))
        return false;
    return Accept(callBack, url);
}

bool CTransRequestTracker::Accept(const QString &callBack, const QString &url)
{
    std::lock_guard<std::mutex> lock(mutex_);
    expire(win32::GetTickCount64());
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Pending &p) { return p.callBack == callBack && p.url == url; });
    if (it == pending_.end())
        return false;
    pending_.erase(it);
    return true;
}

void CTransRequestTracker::Forget(const QString &callBack)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [&](const Pending &p) { return p.callBack == callBack; }),
        pending_.end());
}

size_t CTransRequestTracker::PendingCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    expire(win32::GetTickCount64());
    return pending_.size();
}

bool CTransRequestTracker::CheckInvariants()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool ok = pending_.size() <= kMaxPending &&
                    std::is_sorted(pending_.begin(), pending_.end(),
                                   [](const Pending &a, const Pending &b) { return a.sentMs < b.sentMs; });
    assert(ok);
    return ok;
}

void CTransRequestTracker::expire(uint64_t now)
{
    while (!pending_.empty() && now >= pending_.front().sentMs && now - pending_.front().sentMs >= timeoutMs_)
        pending_.pop_front();
}
