/*
 * Queues profile settings and writes them on one background thread, started by the first queued
 * value, so callers do not wait on the file. Pending values are kept per key with a serial, so a
 * round writes only the latest value. Values the file refused stay in m_refused, so Pending still
 * reports them. Run snapshots the queue each round and groups it by file. WriteFile drops the lock
 * around the test hook, the file write and the refusal callbacks. Flush waits for an idle writer;
 * Finish waits up to a bound and then gives up the rest. Stop, which the destructor also calls,
 * discards the queue and joins the thread.
 */
#include "win32/DeferredProfileWriter.h"

#include "win32/Profile.h"

#include <algorithm>
#include <utility>

namespace win32 {

DeferredProfileWriter::~DeferredProfileWriter()
{
    Stop();
}

DeferredProfileWriter::Set DeferredProfileWriter::Write(const Key &key, const std::string &value, Refused refused)
{
    std::vector<Entry> entries;
    entries.push_back({key, value, std::move(refused)});
    return Write(std::move(entries));
}

// A key that already has a pending value is always queued, since the file is about to change to
// that value; otherwise a value equal to the file's is skipped. Every entry first clears any
// earlier refusal of its key.
DeferredProfileWriter::Set DeferredProfileWriter::Write(std::vector<Entry> entries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // What the file holds already is not written again: with the file
    // refused, setting what it holds is no refusal.
    std::vector<Entry *> toSet;
    for (Entry &entry : entries) {
        m_refused.erase(entry.key);
        std::string stored;
        if (!m_pending.count(entry.key) && ReadProfileValue(entry.key.file, entry.key.group, entry.key.key, &stored) &&
            stored == entry.value)
            continue;
        toSet.push_back(&entry);
    }
    // This is checked before m_bStop, so a write that changes nothing reports AlreadyStored even
    // after Stop.
    if (toSet.empty())
        return Set::AlreadyStored;
    if (m_bStop)
        return Set::Stopped;
    // Under one lock: the next round takes them all.
    for (Entry *entry : toSet)
        m_pending[entry->key] = {std::move(entry->value), std::move(entry->refused), ++m_serial};
    // Once started, the thread stays joinable until Stop joins it, so a second writer is not
    // started.
    if (!m_writer.joinable())
        m_writer = std::thread([this] { Run(); });
    m_changed.notify_all();
    return Set::Queued;
}

bool DeferredProfileWriter::Pending(const Key &key, std::string *value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_pending.find(key);
    const auto refused = m_refused.find(key);
    if (it == m_pending.end() && refused == m_refused.end())
        return false;
    // A queued value is reported before a refused one.
    if (value)
        *value = it != m_pending.end() ? it->second.text : refused->second;
    return true;
}

void DeferredProfileWriter::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Also returns at once when no writer was ever started.
    m_changed.wait(lock, [this] { return (m_pending.empty() && !m_bWriting) || !m_writer.joinable(); });
}

// Returns an empty list if the queue drains within bound, or if no writer started. Otherwise every
// pending value is dropped and reported. A value is marked as under way when the writer was
// writing it at that moment, since that write still goes on.
std::vector<DeferredProfileWriter::GivenUp> DeferredProfileWriter::Finish(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::vector<GivenUp> givenUp;
    if (m_changed.wait_for(lock, bound, [this] { return m_pending.empty() || !m_writer.joinable(); }))
        return givenUp;
    for (const auto &entry : m_pending)
        givenUp.push_back({entry.first, m_bWriting && std::find(m_underWay.begin(), m_underWay.end(), entry.first) !=
                                                          m_underWay.end()});
    // With the queue empty, the writer's serial checks fail, so values the round has not reached
    // yet are skipped.
    m_pending.clear();
    m_changed.notify_all();
    return givenUp;
}

// Pending values are discarded, not written. A file write already in progress completes, the rest
// of the round is skipped, and the thread ends at its next wait.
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

void DeferredProfileWriter::ForgetRefusedForTest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refused.clear();
}

// The caller must hold m_mutex.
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
        // The queue is empty here only after Stop, so the thread ends.
        if (m_pending.empty())
            return;
        // What is set meanwhile waits for the next round and is written once.
        const std::map<Key, Value> round = m_pending;
        // Copied, so a hook set during the round takes effect only from the next one.
        const std::function<void()> hook = m_hook;
        m_bWriting = true;
        // In key order, so each file's values come one after another.
        Round ofFile;
        for (const auto &entry : round) {
            if (!ofFile.empty() && ofFile.front().first.file != entry.first.file) {
                WriteFile(lock, ofFile, hook);
                ofFile.clear();
            }
            ofFile.emplace_back(entry);
        }
        WriteFile(lock, ofFile, hook);
        m_bWriting = false;
        m_changed.notify_all();
    }
}

void DeferredProfileWriter::WriteFile(std::unique_lock<std::mutex> &lock, const Round &values,
                                      const std::function<void()> &hook)
{
    // The hook runs unlocked before any check, so a test can queue, replace or give up values in
    // that window and see them skipped below.
    lock.unlock();
    if (hook)
        hook();
    lock.lock();
    // Set again meanwhile, or given up: not these values.
    Round toWrite;
    std::vector<ProfileEdit> edits;
    for (const auto &entry : values) {
        if (!IsPending(entry.first, entry.second.serial))
            continue;
        toWrite.push_back(entry);
        edits.emplace_back(entry.first.group, entry.first.key, entry.second.text);
        // Lets Finish tell which given-up values were being written.
        m_underWay.push_back(entry.first);
    }
    if (toWrite.empty())
        return;
    lock.unlock();
    // Runs unlocked; each edit records whether it was written and, if not, the refusal.
    WritePrivateProfileStrings(toWrite.front().first.file, edits);
    lock.lock();
    m_underWay.clear();
    std::vector<std::pair<Refused, ProfileRefusal>> toTell;
    for (size_t i = 0; i < toWrite.size(); ++i) {
        const Key &key = toWrite[i].first;
        const Value &value = toWrite[i].second;
        // A value set since is the one to write and to tell about.
        if (!IsPending(key, value.serial))
            continue;
        m_pending.erase(key);
        if (edits[i].written)
            continue;
        // A value that would break the file's lines is no setting to hold.
        std::string probe;
        // Only a refused value that the probe can still format is kept in m_refused; the refusal
        // callback runs either way.
        if (SetProfileValue(probe, key.group, key.key.c_str(), value.text.c_str()))
            m_refused[key] = value.text;
        if (value.refused)
            toTell.emplace_back(value.refused, edits[i].refusal);
    }
    m_changed.notify_all();
    lock.unlock();
    // The callbacks run unlocked, so they may call Write or Pending without deadlocking on
    // m_mutex.
    for (const auto &tell : toTell)
        tell.first(tell.second);
    lock.lock();
}

} // namespace win32
