// Profile (INI file) functions with the behaviour the programs rely on:
// case-insensitive groups and keys, surrounding blanks and quotes dropped on
// read, a read cut to the caller's buffer, and writes that create the file and
// the group. Files hold bytes; the programs store UTF-8. Writers are
// serialised across threads, processes and accounts and replace the file
// atomically, so a reader never sees half a file and no write is lost. Only regular files of at
// most kMaxProfileFileBytes are read; anything else reads as absent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {

// Copies the value of [app] key (or `defaultValue` when the file, group or key
// is missing) into out[0..size-1], always zero-terminated, and returns the
// number of bytes copied. A value longer than size - 1 bytes is cut to
// size - 1 bytes; a UTF-8 sequence split by the cut is dropped whole. A
// value that reaches the limit is reported in the log (by name, never its
// text). A null app lists the groups, a null key the keys of the group: each
// name zero-terminated, one more zero at the end (cut lists end with two
// zeros and give size - 2).
uint32_t GetPrivateProfileString(const char *app, const char *key, const char *defaultValue, char *out, uint32_t size,
                                 const char *fileName);
// Reads a decimal number (leading digits, optional sign); the default when missing.
int GetPrivateProfileInt(const char *app, const char *key, int defaultValue, const char *fileName);

// Settings files hold a few hundred lines at most; a larger file is not read.
constexpr size_t kMaxProfileFileBytes = 1024 * 1024;
// The longest a write waits for another writer of the file that is stopped,
// gone or another account's (which could hold the lock for ever).
constexpr int kProfileLockWaitMs = 1000;
// The longest a writer of this user may hold the lock, however it runs,
// before a waiter judges it hung (a deadlocked program): a write is a read,
// a temporary, its sync and a rename, and took at most half a second beside
// a dd syncing 1.5 GB on a virtual disk; a disk ten times slower still ends
// its writes well within this.
constexpr int kProfileHungWriterMs = 5000;
// The longest a write waits for this program's other writers, each of which
// ends within its own bound (a slow disk's syncs included), and for other
// programs of this user that are getting on with their writes, one after
// another.
constexpr int kProfileBusyWaitMs = 10000;

// Why a write was refused, by what the user can do about it.
enum class ProfileRefusalKind {
    ReadOnly,           // the file, its folder or its lock may not be written by this account
    HeldByOwnProgram,   // another writer of this user kept the file locked (a program that hangs)
    HeldByOtherAccount, // another account holds or owns the file's lock
    UnsafeLink,         // a link that could have been planted by another account
    StrayLock,          // its lock is not what its writers leave there (a link, a folder, another
                        // file); the refusal names the lock, which the user may remove
    GroupShared,        // shared through a group this account is not in: writing would shut it out
    Failed,             // anything else: it cannot be read whole, the disk is full, a bad name
};
struct ProfileRefusal {
    ProfileRefusalKind kind = ProfileRefusalKind::Failed;
    std::string file; // the file refused: the settings file, its lock (StrayLock), or its link
    std::string why;  // the technical reason, for the log
    // "settings file <file>: <why>", as the log says it.
    std::string Text() const { return "settings file " + file + ": " + why; }
};

// Writes [app] key=value, creating the file and the group when missing. A null
// value removes the key, a null key removes the whole group. A file that is a
// symbolic link stays one: the file it names is written. Returns false when
// the file cannot be written or when a name or value would break the file's
// lines (CR, LF, a key starting with ';' or '[' or holding '=', a group
// holding ']'); also, with a log line, when the file is there but may not be
// written by this account (refused before its lock is touched), when the
// name is a link another account may have planted (see below), when another
// writer kept the file locked for the bounds above, when no lock can be had
// (the lock file cannot be made or opened for writing; the line names the
// lock file and, where it is another account's, its owner), or when the
// file is there but cannot be read whole (it is then left as it is).
// A link is followed only where the system would follow it in a sticky
// folder open to all, and where no account but its owner could have put it:
// it is this user's or root's, or its folder is its owner's and open to
// nobody else for writing. The file is then opened once, in its folder,
// never through a link (a name swapped for a link meanwhile is refused), and
// judged, read and replaced as what was opened. Its next content keeps its
// mode and group. Where this account cannot give it the group: its owner's
// write takes the owner's group, which may then do no more than everyone
// else (logged); another account's write is refused where the group may do
// what others may not (a shared file this account is not in the group of)
// rather than shutting the group out. A mode that cannot be given refuses
// the write. A lock file is judged once held: its name must lead to the
// file held, and in a folder other accounts may put names in, as its one
// link, holding nothing or a lock's holder record; otherwise it is refused
// (StrayLock) before it is changed or written. In a folder only this user
// may write, a lock is taken whatever it holds.
bool WritePrivateProfileString(const char *app, const char *key, const char *value, const char *fileName);
// The same; when it returns false, *refusal (when not null) says which file
// was not written, why, and of what kind the reason is.
bool WritePrivateProfileString(const char *app, const char *key, const char *value, const char *fileName,
                               ProfileRefusal *refusal);
// One value of several written to one file together.
struct ProfileEdit {
    ProfileEdit(std::string app, std::string key, std::string value)
        : app(std::move(app)), key(std::move(key)), value(std::move(value))
    {}
    std::string app, key, value; // [app] key=value
    bool written = false;        // set by the write
    ProfileRefusal refusal;      // why not, when not written
};
// Writes several values of one file in one rewrite, by the rules of
// WritePrivateProfileString: one lock, one read, one temporary, its sync and
// one rename for them all, so they reach the file together and a round of
// values costs one write. An edit whose name or value would break the
// file's lines is refused alone; what the file refuses refuses them all.
// True when every edit was written.
bool WritePrivateProfileStrings(const std::string &fileName, std::vector<ProfileEdit> &edits);
// The lock file all writers of `fileName` take: "<file>.lock" beside the
// file its name leads to, with read and write for those who may write that
// file and nobody else (from the moment it is made), and always for its
// owner; empty when the name leads nowhere (a loop of links) or through a
// link that is not followed.
std::string ProfileWriteLockPath(const std::string &fileName);
// Called by a write while it holds the lock (null: nothing), so that tests
// can stop or slow a writer there.
void SetProfileLockHeldHookForTest(void (*hook)());
// Called by a write before it syncs the file's next content (null: nothing),
// so that tests can make the disk slow.
void SetProfileSyncHookForTest(void (*hook)());

// How reading a settings file ended.
enum class SettingsFileRead {
    Whole,   // read to its end
    Missing, // nothing there
    Refused, // not a regular file (a FIFO, a device, a folder) or over the cap
    Failed,  // there, but it could not be opened or read to its end
};
// Reads a settings file whole: only a regular file (also through a link),
// opened without blocking, of at most maxBytes. *why (optional) says what was
// refused. Logs nothing: readers take anything but Whole as absent and say so.
SettingsFileRead ReadSettingsFile(const std::string &path, size_t maxBytes, std::string *content,
                                  std::string *why = nullptr);

// The whole value, without the read limit; false when the key (or a
// readable file) is missing.
bool ReadProfileValue(const std::string &fileName, const std::string &app, const std::string &key, std::string *value);
// The whole file, for FindProfileValue; false when it cannot be opened or
// read to its end.
bool ReadProfileContent(const std::string &fileName, std::string *content);
// True when the group holds the key.
bool HasProfileKey(const std::string &fileName, const std::string &app, const std::string &key);

// Names of the groups (null app) or of the keys of a group, in file order.
std::vector<std::string> ProfileNames(std::string_view content, const char *app);

// In-memory forms of the same rules (for the file functions and for tests).
bool FindProfileValue(std::string_view content, std::string_view app, std::string_view key, std::string *value);
// GetPrivateProfileInt over content.
int FindProfileInt(std::string_view content, std::string_view app, std::string_view key, int defaultValue);
// Applies one write to a file's content; false for names or values refused
// as above. A null value removes the key, a null key the group.
bool SetProfileValue(std::string &content, std::string_view app, const char *key, const char *value);

} // namespace win32
