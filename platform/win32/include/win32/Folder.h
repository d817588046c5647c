// The one rule for folders the programs are told to write into (settings
// files, a task from another program): a folder must name the same place
// whichever process reads it, so nothing lands in a program's current folder.
#pragma once

#include <string>

namespace win32 {

enum class FolderVerdict {
    Proper,       // an absolute folder
    Empty,        // nothing given: the caller's default applies
    Relative,     // depends on the current folder
    ProcessBound, // reaches through /proc (/proc/self/cwd, /dev/fd, a link to them)
    Malformed,    // a NUL byte, too long, or a loop of links
    Unexamined,   // a part that exists cannot be examined (no access, a name too long, a file on the way)
};

// Judges `path` after resolving it: its links are followed and "." and ".."
// taken as the system takes them, part by part from the folder reached so
// far, as far as the folders exist; only the parts not made yet are taken by
// their text. Reads the file system, never changes it.
FolderVerdict JudgeFolder(const std::string &path);
// Words for a log line.
const char *FolderVerdictText(FolderVerdict verdict);

} // namespace win32
