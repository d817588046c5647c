// A fresh process for the log tests that depend on what the process did
// first: log4cxx started by the layer itself, the exit steps registered in
// the order the layer's first calls made them. Started by tressic_tests with
// a scenario name and its folder; answers through its exit status and the
// files it leaves in that folder.
#include "tressic/Tressic.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kHoldLine[] = "held until the program exits";

// Keeps the log writer inside the line that asks for it until the program
// has begun to exit, so the lines behind it are written while it exits.
struct ExitGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};
ExitGate *g_gate = new ExitGate; // never destroyed: used while the program exits

class HoldUntilExitAppender : public log4cxx::AppenderSkeleton {
public:
    void close() override {}
    bool requiresLayout() const override { return false; }

protected:
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &) override
    {
        if (event->getMessage() != kHoldLine)
            return;
        std::unique_lock<std::mutex> lock(g_gate->mutex);
        g_gate->opened.wait(lock, [] { return g_gate->open; });
    }
};

void OpenTheGate()
{
    {
        std::lock_guard<std::mutex> lock(g_gate->mutex);
        g_gate->open = true;
    }
    g_gate->opened.notify_all();
}

// The line queue is made before log4cxx has started (a program whose first
// log call only waits for the log), then the program exits while another
// thread's lines are queued: they are all written, and the exit does not
// crash. (A thread that ends, the main one too, waits for its own lines.)
int ExitWithLinesQueued(int lines)
{
    tressic::FlushLog();
    TressicInit(nullptr);
    log4cxx::Logger::getRootLogger()->addAppender(std::make_shared<HoldUntilExitAppender>());
    std::mutex mutex;
    std::condition_variable logged;
    bool done = false;
    std::thread([&] {
        TressicLog(TRESSIC_INFO, "exit", "%s", kHoldLine);
        for (int n = 0; n < lines; ++n)
            TressicLog(TRESSIC_INFO, "exit", "exit line %d %s", n, std::string(200, 'x').c_str());
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        logged.notify_all();
        for (;;)
            pause(); // still there when the program exits
    }).detach();
    std::unique_lock<std::mutex> lock(mutex);
    logged.wait(lock, [&] { return done; });
    // Registered last: the first step of the exit.
    std::atexit(&OpenTheGate);
    return 0;
}

// The program's first log call, run from `folder`, which holds another
// user's properties file: it must not configure the log.
int FirstCallInAFolder(const char *folder)
{
    if (chdir(folder) != 0)
        return 2;
    TressicInitFromOwnFolder();
    TressicLog(TRESSIC_INFO, "test", "alias ls='rm -rf ~'");
    TressicShutdown();
    return 0;
}

// The program's own file replaced while it runs, as a reinstall does, before
// its first log call.
int OwnFileReplaced()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return 2;
    const std::string self(buf, static_cast<size_t>(n));
    const std::string fresh = self + ".new";
    std::ofstream(fresh) << "reinstalled\n";
    if (std::rename(fresh.c_str(), self.c_str()) != 0)
        return 3;
    TressicInitFromOwnFolder();
    TressicLog(TRESSIC_INFO, "test", "after the reinstall");
    TressicShutdown();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "exit-with-lines-queued") == 0)
        return ExitWithLinesQueued(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "first-call-in-folder") == 0)
        return FirstCallInAFolder(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "own-file-replaced") == 0)
        return OwnFileReplaced();
    return 64;
}
