// Per-thread-kind CPU time and context switches of this process, summed over
// the threads that share a name (digits dropped), for telling where a side's
// extra wake-ups come from.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// One thread's counters, or in PrintThreadKinds one kind's sums. The kind is the thread's name
// with its digits dropped, so "worker1" and "worker2" both give "worker".
struct ThreadCounts {
    std::string kind;
    double cpu = 0; // seconds
    // Context switches from the status file: voluntary ones where the thread gave up the CPU to
    // wait, involuntary ones where the scheduler took it away.
    long long voluntary = 0;
    long long involuntary = 0;
    long long faults = 0; // minor page faults
};

// Keyed by thread id.
using ThreadSnapshot = std::map<std::string, ThreadCounts>;

// Walks /proc/self/task and reads each thread's files. It gives an empty map when the folder can't
// be opened, and a thread whose files fail to open keeps zero counts.
inline ThreadSnapshot SnapshotThreads()
{
    ThreadSnapshot snapshot;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir("/proc/self/task"), closedir);
    if (!dir)
        return snapshot;
    const std::string self = std::to_string(getpid());
    while (dirent *e = readdir(dir.get())) {
        if (e->d_name[0] == '.')
            continue;
        const std::string tid = e->d_name;
        const std::string base = "/proc/self/task/" + tid;
        ThreadCounts counts;
        std::string comm;
        std::getline(std::ifstream(base + "/comm"), comm);
        for (char c : comm)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                counts.kind += c;
        // The process id is the main thread, so it gets its own kind rather than grouping with
        // threads that share its name.
        if (tid == self)
            counts.kind = "(main)";
        unsigned long long ns = 0;
        // The first schedstat figure is the nanoseconds the thread has spent running.
        std::ifstream(base + "/schedstat") >> ns;
        counts.cpu = double(ns) / 1e9;
        std::string stat;
        std::getline(std::ifstream(base + "/stat"), stat);
        // After the name in parentheses: state is field 3, minflt field 10.
        const size_t close = stat.rfind(')');
        // The last ')' is searched for because the name itself may hold one. Adding 2 skips it and
        // the space after it.
        if (close != std::string::npos) {
            std::istringstream fields(stat.substr(close + 2));
            std::string field;
            // A line with fewer fields stops the loop early and leaves faults at zero.
            for (int i = 3; i <= 10 && fields >> field; ++i)
                if (i == 10)
                    counts.faults = std::stoll(field);
        }
        std::ifstream status(base + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // rfind from position 0 tests for a prefix. 24 and 27 are the prefixes' lengths, and
            // stoll skips the whitespace before the number.
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                counts.voluntary = std::stoll(line.substr(24));
            else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                counts.involuntary = std::stoll(line.substr(27));
        }
        // Keying by thread id lets PrintThreadKinds pair the same thread across two snapshots.
        snapshot[tid] = counts;
    }
    return snapshot;
}

// Per kind: the growth between two snapshots of the threads alive in both,
// per stream and second.
inline void PrintThreadKinds(const char *side, const ThreadSnapshot &before, const ThreadSnapshot &after, int streams,
                             double seconds)
{
    std::map<std::string, ThreadCounts> kinds;
    std::map<std::string, int> threads;
    for (const auto &entry : after) {
        const auto it = before.find(entry.first);
        if (it == before.end())
            continue;
        // The kind comes from the later snapshot, so a thread renamed in between is summed under
        // its new name.
        ThreadCounts &sum = kinds[entry.second.kind];
        sum.cpu += entry.second.cpu - it->second.cpu;
        sum.voluntary += entry.second.voluntary - it->second.voluntary;
        sum.involuntary += entry.second.involuntary - it->second.involuntary;
        sum.faults += entry.second.faults - it->second.faults;
        ++threads[entry.second.kind];
    }
    // For example, 4 streams over 10 seconds give a scale of 0.025, so 2 CPU seconds print as
    // 0.05.
    const double scale = 1.0 / (streams * seconds);
    for (const auto &entry : kinds)
        std::printf("  %-8s %-16s threads %3d  cpu %.5f  vol %6.2f  invol %6.2f  faults %6.2f (per stream-second)\n",
                    side, entry.first.c_str(), threads[entry.first], entry.second.cpu * scale,
                    entry.second.voluntary * scale, entry.second.involuntary * scale, entry.second.faults * scale);
}

} // namespace bench
