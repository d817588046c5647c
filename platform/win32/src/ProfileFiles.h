// The settings file on disk as its writer meets it: the links its name leads
// through, the file opened once in its folder and judged on what was opened,
// and its next content put in its place by one rename, with the old file's
// mode and group. The folder is opened once per write (dirFd): the file, its
// lock and its temporary are all names in that one folder, however its path
// changes meanwhile.
#pragma once

#include "win32/Profile.h"
#include "suite/UniqueFd.h"

#include <string>
#include <sys/stat.h>

namespace win32 {
namespace detail {

// What a refused creation, write or rename of a file tells the user: a
// file, folder or disk this account may not write, or another failure.
ProfileRefusalKind KindOfWriteError(int error);

std::string DirOf(const std::string &path);
std::string BaseOf(const std::string &path);

// Whether a refusal of the file for the reason is new: each is said once,
// since readers ask for every value and a FIFO would otherwise fill the log,
// and a write refused for want of a lock is refused at every write.
bool FirstRefusal(const char *kind, const std::string &path, const std::string &why);
// A write refused for something the user must mend (a link, a mode, a lock,
// a group), said once per file and reason.
void LogWriteRefusalOnce(const std::string &path, const std::string &why);

// The file a settings file's name leads to: links are followed (a relative
// target from the link's folder), so that a write replaces the file the link
// names and the link stays. False with the reason for a loop, an endless
// chain or a link that may not be followed.
bool ResolveLinks(const std::string &fileName, std::string *target, std::string *why);

// Whether this account may write `file` without shutting its group out:
// its owner may (its next content then takes the owner's group), another
// account where the group does not decide who uses the file, or where it may
// give that group (a member, or root; one that then cannot is refused, as
// MayNarrowGroup says); *why when not.
bool MayKeepGroup(const struct stat &file, std::string *why);
// Whether a write that cannot give what it makes (the file's next content,
// the lock) the group of `file` may go on with a group of its own: only its
// owner's, or where the group decides nothing; *why when not.
bool MayNarrowGroup(const struct stat &file, std::string *why);

// The mode for a file that cannot have the group `mode` was meant for: that
// group's rights go, its new group may do no more than everyone else.
mode_t WithoutGroupRights(mode_t mode);
// "0640".
std::string ModeText(mode_t mode);

// "/proc/self/fd/<fd>": the file `fd` opened, by a name of its own.
std::string FdPath(int fd);

// Reads an opened settings file whole: a regular file of at most maxBytes.
SettingsFileRead ReadOpenedSettings(int fd, size_t maxBytes, std::string *content, std::string *why);

struct OpenedSettings {
    suite::UniqueFd fd; // invalid: there is no file yet (the rename makes it)
    struct stat st {};  // of what fd opened
};
// The settings file `target` (links already followed; a name in the folder
// dirFd) opened once, for reading, never through a link, and judged on what
// was opened: a file this account may write. False with the refusal when
// the name became a link (UnsafeLink), when this account may not write the
// file (ReadOnly), or when it cannot be opened (Failed); the read judges
// what kind of file it is.
bool OpenSettingsToRewrite(int dirFd, const std::string &target, OpenedSettings *opened, ProfileRefusal *refusal);

// Temporary files ("<file>.tmp<pid>_<n>") of writers that ended before their
// rename.
void RemoveStaleTemporaries(int dirFd, const std::string &target);

// Puts `content` in the place of `target` by a synced temporary and one
// rename. With `like` (the file it replaces) the temporary gets that file's
// mode and group: where this account cannot give it the group, the owner's
// is taken with WithoutGroupRights (logged), and any other account's write
// is refused (GroupShared) where the group matters (MayNarrowGroup).
// A mode that cannot be given refuses the write.
bool ReplaceSettings(int dirFd, const std::string &target, const std::string &content, const struct stat *like,
                     ProfileRefusal *refusal);

} // namespace detail
} // namespace win32
