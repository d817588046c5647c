/*
 * Keeps pending requests in a multimap from URL to the CLimitedObj it owns. Add enters a request
 * with a deadline taken from the clock. Answer and ExpireDue take the matching entries out and
 * emit through Deliver, which deletes them when it returns, while CancelWindow erases entries
 * without a signal. Time comes from the injected clock, or from GetTickCount64 when none is given.
 */
#include "CLimitedRequests.h"

#include "win32/Clock.h"

#include <algorithm>
#include <set>

CLimitedRequests::CLimitedRequests(Clock clock) : m_clock(std::move(clock)) {}

CLimitedRequests::~CLimitedRequests() = default;

void CLimitedRequests::SetTimeoutMs(int ms)
{
    // For example, 50 becomes 100 and 700000 becomes 600000.
    m_iTimeoutMs = std::clamp(ms, kMinTimeoutMs, kMaxTimeoutMs);
}

uint64_t CLimitedRequests::Now() const
{
    return m_clock ? m_clock() : win32::GetTickCount64();
}

CLimitedObj *CLimitedRequests::Add(const QString &url, int purpose, int wndIndex, time_t day, bool *firstForUrl)
{
    // A new playback request first erases the window's earlier playback request, keeping at most
    // one per window as CheckInvariants requires; other purposes accumulate.
    if (purpose == CLimitedObj::kPurposePlayback)
        CancelWindow(wndIndex, CLimitedObj::kPurposePlayback);
    // This is read before the insert, so true means the new request is the only one under its URL.
    if (firstForUrl)
        *firstForUrl = !IsPending(url);
    auto request = std::make_unique<CLimitedObj>();
    request->m_iWndIndex = wndIndex;
    request->m_iPurpose = purpose;
    request->m_tDay = day;
    request->m_strUrl = url;
    // With Now at 5000 and the default 10000 ms, the deadline is 15000, and ExpireDue takes the
    // request at 15000 or later.
    request->m_ullDeadlineMs = Now() + uint64_t(m_iTimeoutMs);
    // The returned pointer stays valid until the entry is served or cancelled.
    CLimitedObj *added = request.get();
    m_pending.emplace(url, std::move(request));
    return added;
}

int CLimitedRequests::Answer(const QString &url, const RecordFrameVector &allowed)
{
    std::vector<Owned> served;
    const auto range = m_pending.equal_range(url);
    for (auto it = range.first; it != range.second; ++it)
        served.push_back(std::move(it->second));
    m_pending.erase(range.first, range.second);
    const int count = int(served.size());
    Deliver(std::move(served), allowed);
    return count;
}

int CLimitedRequests::ExpireDue()
{
    const uint64_t now = Now();
    std::vector<Owned> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // A deadline equal to now already counts as due.
        if (it->second->m_ullDeadlineMs <= now) {
            due.push_back(std::move(it->second));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    const int count = int(due.size());
    Deliver(std::move(due), RecordFrameVector());
    return count;
}

void CLimitedRequests::Deliver(std::vector<Owned> served, const RecordFrameVector &allowed)
{
    // Out of the map already: a slot may add or cancel requests meanwhile.
    for (const Owned &request : served)
        emit request->SigWebRqFinished(allowed);
}

void CLimitedRequests::CancelWindow(int wndIndex, int purpose)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const CLimitedObj &request = *it->second;
        const bool window = wndIndex == -1 || request.m_iWndIndex == wndIndex;
        const bool kind = purpose == -1 || request.m_iPurpose == purpose;
        // Erasing deletes the request without a signal; -1 for either argument matches everything.
        it = window && kind ? m_pending.erase(it) : std::next(it);
    }
}

CLimitedObj *CLimitedRequests::Find(int wndIndex, int purpose) const
{
    // This returns the first match in URL order.
    for (const auto &entry : m_pending)
        if (entry.second->m_iWndIndex == wndIndex && entry.second->m_iPurpose == purpose)
            return entry.second.get();
    return nullptr;
}

int64_t CLimitedRequests::MsToNextDeadline() const
{
    if (m_pending.empty())
        return -1;
    uint64_t earliest = UINT64_MAX;
    for (const auto &entry : m_pending)
        earliest = std::min(earliest, entry.second->m_ullDeadlineMs);
    const uint64_t now = Now();
    // With the earliest deadline at 15000, now at 14200 gives 800, and now at 15000 or later gives
    // 0.
    return earliest <= now ? 0 : int64_t(earliest - now);
}

bool CLimitedRequests::CheckInvariants() const
{
    std::set<int> playbackWnds;
    for (const auto &entry : m_pending) {
        if (!entry.second || entry.second->m_strUrl != entry.first || entry.second->m_ullDeadlineMs == 0)
            return false;
        // A second playback request for the same window fails the insert into the set.
        if (entry.second->m_iPurpose == CLimitedObj::kPurposePlayback &&
            !playbackWnds.insert(entry.second->m_iWndIndex).second)
            return false;
    }
    return true;
}
