// The lock between all writers of one settings file, whatever program or
// account they run as: a write lock (bound to the open file, so threads and
// processes alike) on "<file>.lock" beside the file, a file that only those
// who may write the settings file can open, from the moment it is made.
// Held from construction until destruction. The holder writes its process
// and thread into the lock file, so that a waiter can tell a writer that is
// getting on with its write from one that stopped or hangs. One at a time
// per process: the profile writer holds its own mutex around it.
#pragma once

#include "win32/Profile.h"
#include "suite/UniqueFd.h"

#include <string>
#include <sys/types.h>

namespace win32 {
namespace detail {

class ProfileWriteLock {
public:
    enum State {
        Held,
        Busy,   // another writer kept it until the wait ended
        NoLock, // no lock can be had here: the write must not go on
    };

    // The lock of `target`, a name in the folder dirFd (its links already
    // followed). Waits for other writers up to kProfileBusyWaitMs while each
    // is a process of this user that runs, each for at most
    // kProfileHungWriterMs, and up to kProfileLockWaitMs once the holder is
    // stopped, gone, unknown, another account's (which could keep the lock
    // for ever) or named in a lock file others may write. Once held, and
    // before its mode is changed or a record written into it, the lock's
    // name must still lead to the file held, and in a folder other accounts
    // may put names in, as its one link, holding a holder record or only
    // zero bytes up to a record's size unless this writer made it; otherwise
    // it is NoLock (StrayLock). A folder of this user's or root's that its
    // group may write is one other accounts may put names in unless that
    // group is this user's primary group and no other account can be in
    // it. A lock of this user's that cannot have the file's group makes it
    // NoLock (GroupShared) unless the file is this user's (MayNarrowGroup).
    ProfileWriteLock(int dirFd, const std::string &target);
    ~ProfileWriteLock();
    ProfileWriteLock(const ProfileWriteLock &) = delete;
    ProfileWriteLock &operator=(const ProfileWriteLock &) = delete;

    State GetState() const { return m_state; }
    // Why it is not Held, for the log and the user: names the lock file, and
    // its owner where that is another account.
    const std::string &Why() const { return m_why; }
    // What the user can do about it, when it is not Held.
    ProfileRefusalKind Kind() const { return m_kind; }

private:
    // Locks what was opened, waiting for its holder as above.
    void Take(suite::UniqueFd fd, const std::string &path);
    void Wait(suite::UniqueFd fd, const std::string &path);
    // Lets it go: NoLock, for the reason.
    void Refuse(ProfileRefusalKind kind, std::string why);

    suite::UniqueFd m_fd; // closing it unlocks
    State m_state = NoLock;
    std::string m_why;
    ProfileRefusalKind m_kind = ProfileRefusalKind::Failed;
};

// "<target>.lock".
std::string LockPathOf(const std::string &target);
// The account's name, "uid <n>" where it has none here.
std::string AccountName(uid_t uid);

} // namespace detail
} // namespace win32
