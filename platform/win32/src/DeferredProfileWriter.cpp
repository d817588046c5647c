#include "win32/DeferredProfileWriter.h"

#include "win32/Profile.h"

#include <utility>

namespace win32 {

DeferredProfileWriter::~DeferredProfileWriter()
{
    Stop();
}

DeferredProfileWriter::Set DeferredProfileWriter::Write(const Key &key, const std::string &value, Refused refused)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // What the file holds already is not written again: with the file
    // refused, setting what it holds is no refusal.
    std::string stored;
    if (!m_pending.count(key) && ReadProfileValue(key.file, key.group, key.key, &stored) && stored == value)
        return Set::AlreadyStored;
    if (m_bStop)
        return Set::Stopped;
    m_pending[key] = {value, std::move(refused), ++m_serial};
    if (!m_writer.joinable())
        m_writer = std::thread([this] { Run(); });
    m_changed.notify_all();
    return Set::Queued;
}

bool DeferredProfileWriter::Pending(const Key &key, std::string *value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_pending.find(key);
    if (it == m_pending.end())
        return false;
    if (value)
        *value = it->second.text;
    return true;
}

void DeferredProfileWriter::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return (m_pending.empty() && !m_bWriting) || !m_writer.joinable(); });
}

std::vector<DeferredProfileWriter::GivenUp> DeferredProfileWriter::Finish(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::vector<GivenUp> givenUp;
    if (m_changed.wait_for(lock, bound, [this] { return m_pending.empty() || !m_writer.joinable(); }))
        return givenUp;
    for (const auto &entry : m_pending)
        givenUp.push_back({entry.first, m_bWriting && entry.first == m_underWay});
    m_pending.clear();
    m_changed.notify_all();
    return givenUp;
}

void DeferredProfileWriter::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_pending.clear();
    }
    m_changed.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void DeferredProfileWriter::SetHookForTest(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
}

bool DeferredProfileWriter::IsPending(const Key &key, uint64_t serial) const
{
    const auto it = m_pending.find(key);
    return it != m_pending.end() && it->second.serial == serial;
}

void DeferredProfileWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bStop || !m_pending.empty(); });
        if (m_pending.empty())
            return;
        // What is set meanwhile waits for the next round and is written once.
        const std::map<Key, Value> round = m_pending;
        const std::function<void()> hook = m_hook;
        m_bWriting = true;
        for (const auto &entry : round) {
            const Key &key = entry.first;
            const Value &value = entry.second;
            lock.unlock();
            if (hook)
                hook();
            lock.lock();
            // Set again meanwhile, or given up: not this value.
            if (!IsPending(key, value.serial))
                continue;
            m_underWay = key;
            lock.unlock();
            ProfileRefusal refusal;
            const bool written = WritePrivateProfileString(key.group.c_str(), key.key.c_str(), value.text.c_str(),
                                                           key.file.c_str(), &refusal);
            lock.lock();
            m_underWay = Key();
            // A value set since is the one to write and to tell about.
            if (!IsPending(key, value.serial))
                continue;
            m_pending.erase(key);
            m_changed.notify_all();
            if (written || !value.refused)
                continue;
            lock.unlock();
            value.refused(refusal);
            lock.lock();
        }
        m_bWriting = false;
        m_changed.notify_all();
    }
}

} // namespace win32
