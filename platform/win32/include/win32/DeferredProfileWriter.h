// Profile values written on a thread of their own: another program may hold
// a settings file's lock for seconds (win32::kProfileHungWriterMs), and a
// GUI thread must not wait for it. A value set for later answers Pending
// until it is written; one the file refused answers on until the key is set
// again (what the user chose holds for the session though it was not
// saved), one given up does not; of several values set for one key the last
// is written. A round takes every value set so far and writes each file's in
// one rewrite (win32::WritePrivateProfileStrings), so a value reaches the
// file within about one write's time after it was set, a flow of values
// never builds a backlog, and values set together land together; what is
// set during a round waits for the next. The owner says in its own words
// what was refused and what was given up.
// Thread contract: any thread. The writing thread starts with the first
// value and ends with Stop (or the object).
#pragma once

#include "win32/Profile.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace win32 {

class DeferredProfileWriter {
public:
    struct Key {
        std::string file, group, key;
        bool operator<(const Key &other) const
        {
            return std::tie(file, group, key) < std::tie(other.file, other.group, other.key);
        }
        bool operator==(const Key &other) const
        {
            return file == other.file && group == other.group && key == other.key;
        }
    };
    // Called on the writing thread when the file refused the value, with
    // the refusal the write gave (the file's, or the value's own where its
    // name or value would break the file's lines); not for a value set again
    // before it was written.
    using Refused = std::function<void(const ProfileRefusal &refusal)>;
    enum class Set { Queued, AlreadyStored, Stopped };
    struct GivenUp {
        Key key;
        bool underWay; // its write had begun: it ends on its own
    };
    struct Entry {
        Key key;
        std::string value;
        Refused refused;
    };

    DeferredProfileWriter() = default;
    // Stop(): what is still set is given up, the write under way waited for.
    ~DeferredProfileWriter();
    DeferredProfileWriter(const DeferredProfileWriter &) = delete;
    DeferredProfileWriter &operator=(const DeferredProfileWriter &) = delete;

    // Returns at once. AlreadyStored: nothing set for the key and the file
    // holds the value, so nothing is written; Stopped: after Stop, nothing.
    Set Write(const Key &key, const std::string &value, Refused refused = Refused());
    // Several values set together: written in one round, each file's in one
    // write. Queued when any was; AlreadyStored when the file holds them all.
    Set Write(std::vector<Entry> entries);
    // The value set for the key and not yet written, or refused by the file.
    bool Pending(const Key &key, std::string *value) const;
    // Waits until every value set is written or refused.
    void Flush();
    // The same for at most `bound`; what is left then is given up and
    // returned (empty: all written or refused).
    std::vector<GivenUp> Finish(std::chrono::milliseconds bound);
    // No more values; the writing thread ends after the write under way.
    void Stop();
    // Called on the writing thread before each file's write of a round
    // (tests hold it there).
    void SetHookForTest(std::function<void()> hook);
    // The values the file refused answer no more (a test puts the file back).
    void ForgetRefusedForTest();

private:
    struct Value {
        std::string text;
        Refused refused;
        uint64_t serial = 0;
    };
    using Round = std::vector<std::pair<Key, Value>>;
    void Run();
    // One file's values of a round in one write; called and left with
    // m_mutex held by `lock`.
    void WriteFile(std::unique_lock<std::mutex> &lock, const Round &values, const std::function<void()> &hook);
    bool IsPending(const Key &key, uint64_t serial) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Key, Value> m_pending;
    // Values the file refused, for the rest of the session.
    std::map<Key, std::string> m_refused;
    uint64_t m_serial = 0;
    // The keys being written, while m_bWriting.
    std::vector<Key> m_underWay;
    bool m_bWriting = false;
    bool m_bStop = false;
    std::function<void()> m_hook;
    std::thread m_writer;
};

} // namespace win32
