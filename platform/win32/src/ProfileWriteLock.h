// The lock between all writers of one settings file, whatever program or
// account they run as: a write lock (bound to the open file, so threads and
// processes alike) on "<file>.lock" beside the file, a file that only those
// who may write the settings file can open. Held from construction until
// destruction. The holder writes its process and thread into the lock file,
// so that a waiter can tell a writer that is getting on with its write from
// one that stopped. One at a time per process: the profile writer holds its
// own mutex around it.
#pragma once

#include "suite/UniqueFd.h"

#include <string>

namespace win32 {
namespace detail {

class ProfileWriteLock {
public:
    enum State {
        Held,
        Busy,   // another writer kept it until the wait ended
        NoLock, // no lock can be had here: the write must not go on
    };

    // Waits for another writer up to kProfileBusyWaitMs while it is a
    // process of this user that runs, and up to kProfileLockWaitMs once it is
    // stopped, gone, unknown or another account's (which could keep the lock
    // for ever).
    explicit ProfileWriteLock(const std::string &target);
    ~ProfileWriteLock();
    ProfileWriteLock(const ProfileWriteLock &) = delete;
    ProfileWriteLock &operator=(const ProfileWriteLock &) = delete;

    State GetState() const { return m_state; }
    // Why it is not Held, for the log.
    const std::string &Why() const { return m_why; }

private:
    void Wait(suite::UniqueFd fd);

    suite::UniqueFd m_fd; // closing it unlocks
    State m_state = NoLock;
    std::string m_why;
};

// "<target>.lock".
std::string LockPathOf(const std::string &target);

} // namespace detail
} // namespace win32
