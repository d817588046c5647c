// The one download program of a user.
//
// The task databases hold the user's only copy of the tasks, and a program
// on them rewrites them from its own lists when it quits: two programs at
// once lose each other's tasks. So a start first takes an exclusive lock on
// "Downloader.lock" in the user's private state folder, before anything opens
// the databases, and keeps it to the end of the process. The descriptor is
// closed on exec: a program it starts never holds the lock.
//
// A start that finds the lock taken brings the running program's window to
// the front and leaves. While that program is still coming up (the lock
// taken, its window not yet served) it waits for the window; when that
// program ends meanwhile, it takes the lock itself and goes on.
//
// Thread contract: one thread at a time; Claim blocks while it waits.
#pragma once

#include "suite/UniqueFd.h"

#include <string>
#include <sys/types.h>

class CDownloaderInstance {
public:
    enum class Start {
        Own,       // this process holds the lock: go on
        Raised,    // another program's window came to the front: leave
        NoAnswer,  // another program holds the lock, its window did not come up in time: leave
        Unguarded, // no lock could be had and no window answers: go on without the guard
    };

    // How long a start waits for the window of a program still coming up,
    // and how often it looks.
    static constexpr int kWaitMs = 20000;
    static constexpr int kPollMs = 100;
    // How long the raise waits for the window's answer; a program still busy
    // with its start takes the message later.
    static constexpr unsigned kRaiseTimeoutMs = 10000;
    // The empty task message: it only brings the window to the front.
    static constexpr unsigned long kRaiseCode = 19801;
    static constexpr const char *kLockName = "Downloader.lock";

    CDownloaderInstance() = default;
    CDownloaderInstance(const CDownloaderInstance &) = delete;
    CDownloaderInstance &operator=(const CDownloaderInstance &) = delete;

    // Decides this start; `utf8Title` is the title of the program's window.
    Start Claim(const std::string &utf8Title, int waitMs = kWaitMs);
    bool HoldsLock() const { return m_lock.IsValid(); }
    // Leaves the lock to the process: the kernel lets go of it when the
    // process ends, after every object of the program has gone.
    void KeepUntilExit();

    // The lock file's path, or empty with the reason.
    static std::string LockPath(std::string *error);

private:
    // Sends the raise to the window of the title; false when no window of
    // it takes messages.
    static bool RaiseWindow(const std::string &utf8Title);
    Start WithoutLock(const std::string &utf8Title, const std::string &why);
    // Writes this process's id into the held lock file, for the log of the
    // starts that find it taken.
    void NoteHolder();
    static long ReadHolder(int fd);

    suite::UniqueFd m_lock;
};
