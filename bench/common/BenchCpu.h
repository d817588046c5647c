// CPU figures the player benchmarks share: time of the GUI thread and of the
// player's port threads, of the whole process, and the machine's load.
#pragma once

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace bench {

// CPU seconds of one thread, from the scheduler's nanosecond count.
inline double ThreadCpu(const std::string &tid)
{
    std::ifstream in("/proc/self/task/" + tid + "/schedstat");
    unsigned long long ns = 0;
    in >> ns;
    return double(ns) / 1e9;
}

// CPU time of the GUI thread and of every player port thread.
inline double PlayerCpu()
{
    double total = 0;
    const std::string self = std::to_string(getpid());
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir("/proc/self/task"), closedir);
    if (!dir)
        return 0;
    while (dirent *e = readdir(dir.get())) {
        if (e->d_name[0] == '.')
            continue;
        const std::string tid = e->d_name;
        std::string comm;
        std::ifstream("/proc/self/task/" + tid + "/comm") >> comm;
        if (tid == self || comm == "davo-port")
            total += ThreadCpu(tid);
    }
    return total;
}

// CPU seconds of the whole process, every thread counted.
inline double ProcessCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline double LoadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

} // namespace bench
