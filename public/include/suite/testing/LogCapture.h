// The log's lines (level, module, text) written while the object lives, from
// whatever thread logs them; the log's test sink goes with the object, also
// after a failed assertion. Captures may overlap (a fixture's and a test's):
// each gets every line. The suite's one way for tests to read the log; for
// tests that link the logging layer:
//   suite::LogCapture log;                                      // every line
//   suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
//   suite::LogCapture stops([](const suite::LogLine &line) { return Has(line.text, "stop"); });
//   log.Stop();  // what comes after the call under test is not kept
//   EXPECT_TRUE(log.Contains("refused", "Vorla.ini"));
//   ASSERT_TRUE(log.WaitFor("stayed locked"));                 // from another thread
// The filter runs on the logging thread while the log holds its sink: it may
// count or note, never log. Lines are kept in the order they were logged.
#pragma once

#include "tressic/Tressic.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace suite {

struct LogLine {
    int level;
    std::string module;
    std::string text;
};

class LogCapture {
public:
    using Filter = std::function<bool(const LogLine &)>;

    // Keeps every line, or those `keep` takes.
    explicit LogCapture(Filter keep = {}) : m_keep(std::move(keep))
    {
        Registry &registry = Captures();
        std::lock_guard<std::mutex> installing(registry.installMutex);
        {
            std::lock_guard<std::mutex> lock(registry.mutex);
            registry.live.push_back(this);
        }
        // Outside the list's lock: the log calls the sink under its own lock,
        // and the sink takes the list's.
        tressic::SetLogSinkForTest(&LogCapture::Dispatch);
    }
    ~LogCapture() { Stop(); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Lines of exactly this level; lines of this level and above.
    static Filter AtLevel(int level)
    {
        return [level](const LogLine &line) { return line.level == level; };
    }
    static Filter AtLeast(int level)
    {
        return [level](const LogLine &line) { return line.level >= level; };
    }
    // Lines of one module.
    static Filter OfModule(std::string module)
    {
        return [module = std::move(module)](const LogLine &line) { return line.module == module; };
    }

    // Keeps no line logged from now on; the lines kept so far stay.
    void Stop()
    {
        Registry &registry = Captures();
        std::lock_guard<std::mutex> installing(registry.installMutex);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(registry.mutex);
            const auto it = std::find(registry.live.begin(), registry.live.end(), this);
            if (it == registry.live.end())
                return;
            registry.live.erase(it);
            last = registry.live.empty();
        }
        if (last)
            tressic::SetLogSinkForTest(nullptr);
    }

    std::vector<LogLine> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::vector<std::string> Texts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> texts;
        for (const LogLine &line : m_lines)
            texts.push_back(line.text);
        return texts;
    }
    // Every text, each ended by a line break.
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string all;
        for (const LogLine &line : m_lines)
            all += line.text + '\n';
        return all;
    }
    size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines.size();
    }
    // How many lines hold `part` (and `other`, when given).
    size_t Count(const std::string &part, const std::string &other = {}) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_lines.begin(), m_lines.end(),
                                                 [&](const LogLine &line) { return Holds(line, part, other); }));
    }
    bool Contains(const std::string &part, const std::string &other = {}) const { return Count(part, other) > 0; }
    // The level of the first line holding `part`; -1 when none does.
    int LevelOf(const std::string &part) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const LogLine &line : m_lines)
            if (Holds(line, part, {}))
                return line.level;
        return -1;
    }
    // Waits, without running an event loop, for a line holding `part` (and
    // `other`) that another thread logs.
    bool WaitFor(const std::string &part, const std::string &other = {}, int timeoutMs = 10000) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_added.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return std::any_of(m_lines.begin(), m_lines.end(),
                               [&](const LogLine &line) { return Holds(line, part, other); });
        });
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    struct Registry {
        std::mutex installMutex; // orders the sink's installs and removals
        std::mutex mutex;        // guards `live`; taken inside the log's sink lock
        std::vector<LogCapture *> live;
    };
    static Registry &Captures()
    {
        static Registry registry;
        return registry;
    }
    static void Dispatch(int level, const std::string &module, const std::string &text)
    {
        Registry &registry = Captures();
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (registry.live.empty())
            return;
        const LogLine line{level, module, text};
        for (LogCapture *capture : registry.live)
            capture->Take(line);
    }
    static bool Holds(const LogLine &line, const std::string &part, const std::string &other)
    {
        return line.text.find(part) != std::string::npos &&
               (other.empty() || line.text.find(other) != std::string::npos);
    }
    void Take(const LogLine &line)
    {
        if (m_keep && !m_keep(line))
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        }
        m_added.notify_all();
    }

    const Filter m_keep;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_added;
    std::vector<LogLine> m_lines;
};

} // namespace suite
