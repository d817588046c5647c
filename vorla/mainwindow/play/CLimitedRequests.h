// The pending allowed-replay requests of the main window ("LimitedTime"),
// for playbacks and downloads alike.
//
// Each request is a CLimitedObj the map owns: it records its purpose, window
// and day, and the requester connects its SigWebRqFinished. Several requests
// may wait under one URL; one answer serves them all. A window's new playback
// request replaces its older one. An answer, or the time-out, takes every
// request it serves out of the map before their signals go out (so a slot may
// use the map, and no lock is held), then deletes them: no request object
// outlives its request, and the map's destruction deletes what still waits.
// An empty answer and the time-out hand an empty list: no restriction.
// A late answer finds nothing pending and changes nothing.
//
// Thread contract: GUI thread only.
#pragma once

#include "CLimitedObj.h"

#include <QString>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CLimitedRequests {
public:
    using Clock = std::function<uint64_t()>; // monotonic ms
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr int kMinTimeoutMs = 100;
    static constexpr int kMaxTimeoutMs = 600000;

    // Without a clock: win32::GetTickCount64 (tests replace its source).
    explicit CLimitedRequests(Clock clock = Clock());
    ~CLimitedRequests();
    CLimitedRequests(const CLimitedRequests &) = delete;
    CLimitedRequests &operator=(const CLimitedRequests &) = delete;

    // Bounded to [kMinTimeoutMs, kMaxTimeoutMs]; for requests added later.
    void SetTimeoutMs(int ms);
    int TimeoutMs() const { return m_iTimeoutMs; }

    // Enters a request and returns it; connect its signal before control
    // returns to the event loop. *firstForUrl: no other request waits under
    // this URL, so the request must go to the page.
    CLimitedObj *Add(const QString &url, int purpose, int wndIndex, time_t day, bool *firstForUrl = nullptr);
    // The page's answer: every request under the URL leaves and emits the
    // list. Returns how many it served (0: nothing pending, dropped).
    int Answer(const QString &url, const RecordFrameVector &allowed);
    // Requests past their deadline leave and emit an empty list. Returns how
    // many.
    int ExpireDue();
    // Drops a window's requests (-1: every window) of a purpose (-1: any)
    // without a signal.
    void CancelWindow(int wndIndex, int purpose = -1);
    void Clear() { CancelWindow(-1); }

    int PendingCount() const { return int(m_pending.size()); }
    bool IsPending(const QString &url) const { return m_pending.count(url) > 0; }
    // The window's request of a purpose, null when none waits.
    CLimitedObj *Find(int wndIndex, int purpose) const;
    // Milliseconds until the earliest deadline (0 when due); -1 when empty.
    int64_t MsToNextDeadline() const;
    // Every entry under its own URL, non-null, with a deadline; at most one
    // playback request per window.
    bool CheckInvariants() const;

private:
    using Owned = std::unique_ptr<CLimitedObj>;
    void Deliver(std::vector<Owned> served, const RecordFrameVector &allowed);
    uint64_t Now() const;

    Clock m_clock;
    int m_iTimeoutMs = kDefaultTimeoutMs;
    std::multimap<QString, Owned> m_pending;
};
