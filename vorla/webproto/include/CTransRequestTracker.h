// The business requests sent to the page that still await their answer.
// The page answers "TransFunctionResult" with the request echoed; an answer
// is taken only when a request with the same callback name and URL is
// pending, once per request sent, and not after the time-out. Any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <mutex>

class CTransRequestTracker {
public:
    static constexpr uint64_t kDefaultTimeoutMs = 60000;
    static constexpr size_t kMaxPending = 1024;

    explicit CTransRequestTracker(uint64_t timeoutMs = kDefaultTimeoutMs);

    // Notes a request as it goes out: the "FireTransFunction" text that the
    // request builders return. False when the text is not such a request.
    bool Register(const QString &requestText);
    void Register(const QString &callBack, const QString &url);
    // The callback name and URL of a "FireTransFunction" text, without
    // noting it; false when the text is not such a request.
    static bool ReadRequestText(const QString &requestText, QString *callBack, QString *url);

    // Whether the "TransFunctionResult" arguments answer a pending request;
    // that request is then no longer pending.
    bool Accept(const QString &arguments);
    bool Accept(const QString &callBack, const QString &url);

    // Forgets every request with this callback name (a new sequence replaces
    // the old one).
    void Forget(const QString &callBack);

    size_t PendingCount();

    // At most kMaxPending requests, oldest first (asserted in debug builds;
    // tests check the result after every operation).
    bool CheckInvariants();

private:
    struct Pending {
        QString callBack;
        QString url;
        uint64_t sentMs;
    };
    void expire(uint64_t now);

    std::mutex m_mutex;
    std::deque<Pending> m_pending; // oldest first
    const uint64_t m_timeoutMs;
};
