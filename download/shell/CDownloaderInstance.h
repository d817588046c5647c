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
// program ends meanwhile, it takes the lock itself and goes on. A window
// that is there but does not answer (a hung program) is never taken for
// raised: the start leaves and says so.
//
// Without the lock (no private state folder, a lock file that is a link or
// a folder) a start never runs beside another program: it leaves and says
// why, so that no task is handed to a program that may lose it.
//
// Thread contract: one thread at a time; Claim blocks while it waits, at
// most its wait plus one raise's bound.
#pragma once

#include "suite/UniqueFd.h"

#include <string>
#include <sys/types.h>

class CDownloaderInstance {
public:
    enum class Start {
        Own,      // this process holds the lock: go on
        Raised,   // another program's window came to the front: leave
        NoAnswer, // another program holds the lock, its window did not come up or answer in time: leave
        NoLock,   // no lock could be had and no window answers: leave rather than run unguarded
    };

    // How long a start waits for the window of a program still coming up,
    // and how often it looks.
    static constexpr int kWaitMs = 20000;
    static constexpr int kPollMs = 100;
    // How long the raise waits for the window's answer (a program busy with
    // its start answers once its event loop runs).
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
    // Why this start leaves (NoAnswer, NoLock), for the user and the log.
    const std::string &Reason() const { return m_reason; }
    // Tests: another bound for the raise.
    void SetRaiseTimeout(unsigned ms) { m_raiseTimeoutMs = ms; }
    // Leaves the lock to the process: the kernel lets go of it when the
    // process ends, after every object of the program has gone.
    void KeepUntilExit();

    // The lock file's path, or empty with the reason.
    static std::string LockPath(std::string *error);

private:
    enum class Raise {
        Raised,   // the window answered
        NoWindow, // no window of the title (or it went away)
        NoAnswer, // a window is there but gave no answer within the bound
    };
    // Sends the raise to the window of the title.
    Raise RaiseWindow(const std::string &utf8Title) const;
    Start WithoutLock(const std::string &utf8Title, const std::string &why);
    Start Leave(Start start, const std::string &why);
    // Writes this process's id into the held lock file, for the log of the
    // starts that find it taken.
    void NoteHolder();
    static long ReadHolder(int fd);

    suite::UniqueFd m_lock;
    std::string m_reason;
    unsigned m_raiseTimeoutMs = kRaiseTimeoutMs;
};
