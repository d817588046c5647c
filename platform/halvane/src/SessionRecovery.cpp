// Session: what the simulated cloud does on its own while a play runs: it
// tries to recover a broken stream (message 1 when the stream comes back, 2
// when it does not), reports a playback that stopped delivering (message 28),
// and lets tests send any message to a channel's running sessions.
#include "Session.h"

#include "Faults.h"

#include <algorithm>

namespace halvane {
namespace {

std::mutex g_registryMutex;
std::vector<std::weak_ptr<Session>> g_registry;

} // namespace

void Session::Register(const std::shared_ptr<Session> &session)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry.erase(std::remove_if(g_registry.begin(), g_registry.end(),
                                    [](const std::weak_ptr<Session> &s) { return s.expired(); }),
                     g_registry.end());
    g_registry.push_back(session);
}

std::vector<std::shared_ptr<Session>> Session::RunningOn(const std::string &serial, int channelNo)
{
    std::vector<std::shared_ptr<Session>> sessions;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (const auto &weak : g_registry) {
        std::shared_ptr<Session> session = weak.lock();
        if (session && session->Plays(serial, channelNo))
            sessions.push_back(session);
    }
    return sessions;
}

bool Session::Plays(const std::string &serial, int channelNo) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_closing && (m_liveOpen || m_playbackOpen) && m_channel.serial == serial &&
           (channelNo < 0 || m_channel.channelNo == channelNo);
}

void Session::OnBreak()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing)
        return;
    const uint64_t generation = m_generation;
    m_tasks.push_back({Clock::now() + std::chrono::milliseconds(faults::RecoveryDelayMs()),
                       [this, generation]() { TryRecover(generation); }});
    m_wake.notify_all();
}

void Session::TryRecover(uint64_t generation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const Kind kind = m_brokenKind;
    m_brokenKind = Kind::None;
    // A stop or a new play since the break ends the recovery.
    if (m_closing || kind == Kind::None || generation != m_generation)
        return;
    const bool open = kind == Kind::Live ? m_liveOpen : m_playbackOpen;
    if (!open)
        return;
    if (faults::StreamFaultFor(m_channel.serial, m_channel.channelNo) == faults::StreamFault::Break) {
        lock.unlock();
        DeliverMessage(TESMAR_MSG_PLAY_RECONNECT_EXCEPTION, HALVANE_ERR_STREAM_BROKEN, "");
        return;
    }
    m_kind = kind;
    RestartDelivery();
    lock.unlock();
    // Announced before the stream's start message and header.
    DeliverMessage(TESMAR_MSG_PLAY_RECONNECT, 0, "");
}

} // namespace halvane

int halvane::faults::SendMessage(const std::string &serial, int channelNo, int type, int code)
{
    const auto sessions = Session::RunningOn(serial, channelNo);
    for (const auto &session : sessions)
        session->PostMessage(type, code, "", 0);
    return int(sessions.size());
}
