#include "win32/Profile.h"

#include "ProfileWriteLock.h"
#include "win32/CodePage.h"
#include "suite/UniqueFd.h"
#include "tressic/Tressic.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace win32 {

namespace {

std::timed_mutex g_writeMutex;

std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Line {
    size_t begin;          // offset of the line in the content
    size_t end;            // offset after its line break (or end of content)
    std::string_view text; // without the line break
};

std::vector<Line> SplitLines(std::string_view content)
{
    std::vector<Line> lines;
    size_t pos = 0;
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;
    while (pos < content.size()) {
        size_t nl = content.find('\n', pos);
        size_t stop = nl == std::string_view::npos ? content.size() : nl;
        std::string_view text = content.substr(pos, stop - pos);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        lines.push_back({pos, nl == std::string_view::npos ? content.size() : nl + 1, text});
        pos = stop + 1;
    }
    return lines;
}

bool SectionName(std::string_view line, std::string_view *name)
{
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[')
        return false;
    t.remove_prefix(1);
    size_t close = t.find(']');
    *name = Trim(close == std::string_view::npos ? t : t.substr(0, close));
    return true;
}

bool KeyValue(std::string_view line, std::string_view *key, std::string_view *value)
{
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    return true;
}

// Index range [first, last) of the lines of the first group named `app`,
// the header line at first - 1; false when there is none.
bool FindSection(const std::vector<Line> &lines, std::string_view app, size_t *first, size_t *last)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (SectionName(lines[i].text, &name) && EqualNoCase(name, app)) {
            size_t j = i + 1;
            std::string_view other;
            while (j < lines.size() && !SectionName(lines[j].text, &other))
                ++j;
            *first = i + 1;
            *last = j;
            return true;
        }
    }
    return false;
}

std::string EolOf(std::string_view content)
{
    size_t nl = content.find('\n');
    if (nl != std::string_view::npos && nl > 0 && content[nl - 1] == '\r')
        return "\r\n";
    if (nl != std::string_view::npos)
        return "\n";
    return "\r\n";
}

// Whether a refusal of the file for the reason is new: each is said once,
// since readers ask for every value and a FIFO would otherwise fill the log,
// and a write refused for want of a lock is refused at every write.
bool FirstRefusal(const char *kind, const std::string &path, const std::string &why)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    constexpr size_t kMaxRemembered = 512;
    std::lock_guard<std::mutex> lock(mutex);
    if (said.size() >= kMaxRemembered)
        said.clear();
    return said.insert(std::string(kind) + '\n' + path + '\n' + why).second;
}

void LogRefusalOnce(const std::string &path, const std::string &why)
{
    if (FirstRefusal("read", path, why))
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s %s: read as absent", path.c_str(), why.c_str());
}

void LogWriteRefusalOnce(const std::string &path, const std::string &why)
{
    if (FirstRefusal("write", path, why))
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s: %s; not written", path.c_str(), why.c_str());
}

// A profile file as the readers take it: only Whole counts, anything else
// reads as absent.
SettingsFileRead ReadProfileFile(const std::string &path, std::string *content)
{
    std::string why;
    const SettingsFileRead result = ReadSettingsFile(path, kMaxProfileFileBytes, content, &why);
    if (result == SettingsFileRead::Refused)
        LogRefusalOnce(path, why);
    return result;
}

bool ReadFile(const std::string &path, std::string *content)
{
    return ReadProfileFile(path, content) == SettingsFileRead::Whole;
}

std::string DirOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files ("<file>.tmp<pid>_<n>") of writers that ended before
// their rename. One whose writer still runs stays: that writer may be about
// to rename it (an older build that takes no lock, or one of another pid
// namespace's processes that looks alive here).
void RemoveStaleTemporaries(const std::string &path)
{
    const std::string dir = DirOf(path);
    const std::string prefix = BaseOf(path) + ".tmp";
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const size_t under = rest.find('_');
        if (under == std::string::npos || under == 0 || under + 1 >= rest.size() ||
            rest.find_first_not_of("0123456789_") != std::string::npos)
            continue;
        const long pid = std::strtol(rest.substr(0, under).c_str(), nullptr, 10);
        if (pid <= 0 || pid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        struct stat st;
        const std::string full = dir + "/" + name;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(full.c_str());
    }
    ::closedir(d);
}

// Whether a write may follow the link at `path`: as the system follows
// links in a sticky folder open to all (fs.protected_symlinks, whether it is
// on or not), and beyond that another account's link (root's aside) only in
// its own folder that nobody else may write. Any other could have been
// planted, and the write would add this user's lines to (or create) a file
// of its choosing.
bool MayFollowLink(const std::string &path, const struct stat &link, std::string *why)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat folder;
    if (::stat(DirOf(path).c_str(), &folder) != 0) {
        *why = path + " is a link in a folder that cannot be examined";
        return false;
    }
    const bool stickyOpenToAll = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    const bool systemFollows = !stickyOpenToAll || folder.st_uid == link.st_uid;
    const bool onlyItsOwnerCouldPutIt =
        link.st_uid == 0 || (folder.st_uid == link.st_uid && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0);
    if (systemFollows && onlyItsOwnerCouldPutIt)
        return true;
    *why = path + " is a link of " + detail::AccountName(link.st_uid) +
           " in a folder other accounts may write: not followed";
    return false;
}

// The file a settings file's name leads to: links are followed (a relative
// target from the link's folder), so that a write replaces the file the link
// names and the link stays. False with the reason for a loop, an endless
// chain or a link that may not be followed.
bool ResolveLinks(const std::string &fileName, std::string *target, std::string *why)
{
    constexpr int kMaxLinks = 40; // as the kernel follows
    std::string path = fileName;
    for (int i = 0; i <= kMaxLinks; ++i) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = path;
            return true;
        }
        if (!MayFollowLink(path, st, why))
            return false;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof(buf));
        if (n <= 0 || static_cast<size_t>(n) >= sizeof(buf))
            break;
        std::string next(buf, static_cast<size_t>(n));
        path = next.front() == '/' ? next : DirOf(path) + "/" + next;
    }
    *why = "is a loop or an endless chain of links";
    return false;
}

bool WriteFileAtomically(const std::string &path, const std::string &content, int dirFd)
{
    std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "_" +
                      std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()) % 1000000);
    struct stat st;
    const bool existed = ::stat(path.c_str(), &st) == 0;
    // In place of a file, made for its owner alone and widened to that
    // file's mode: nobody the file is closed to may open its next content.
    suite::UniqueFd fd(
        ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, existed ? 0600 : 0666));
    if (!fd.IsValid())
        return false;
    if (existed)
        ::fchmod(fd.Get(), st.st_mode & 07777);
    size_t done = 0;
    bool ok = true;
    while (done < content.size()) {
        ssize_t n = ::write(fd.Get(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // On disk before it takes the old file's name, so a power loss leaves
    // the old or the new settings, never an empty file.
    if (ok && ::fsync(fd.Get()) != 0)
        ok = false;
    if (!fd.Close())
        ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        const int err = errno; // the caller says why
        ::unlink(tmp.c_str());
        errno = err;
    } else
        ::fsync(dirFd);
    return ok;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos;
}

} // namespace

bool FindProfileValue(std::string_view content, std::string_view app, std::string_view key, std::string *value)
{
    std::vector<Line> lines = SplitLines(content);
    size_t first = 0, last = 0;
    if (!FindSection(lines, Trim(app), &first, &last))
        return false;
    std::string_view wanted = Trim(key);
    for (size_t i = first; i < last; ++i) {
        std::string_view k, v;
        if (KeyValue(lines[i].text, &k, &v) && EqualNoCase(k, wanted)) {
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            if (value)
                value->assign(v.data(), v.size());
            return true;
        }
    }
    return false;
}

bool SetProfileValue(std::string &content, std::string_view appIn, const char *keyIn, const char *valueIn)
{
    std::string_view app = Trim(appIn);
    if (app.empty() || HasLineBreak(app) || app.find(']') != std::string_view::npos)
        return false;
    std::string_view key = keyIn ? Trim(keyIn) : std::string_view();
    if (keyIn && (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos || key.front() == ';' ||
                  key.front() == '['))
        return false;
    std::string_view value = valueIn ? std::string_view(valueIn) : std::string_view();
    if (valueIn && HasLineBreak(value))
        return false;

    const std::string eol = EolOf(content);
    std::vector<Line> lines = SplitLines(content);
    size_t first = 0, last = 0;
    bool found = FindSection(lines, app, &first, &last);

    if (!keyIn) { // remove the group with its lines
        if (!found)
            return true;
        size_t from = lines[first - 1].begin;
        size_t to = last < lines.size() ? lines[last].begin : content.size();
        content.erase(from, to - from);
        return true;
    }
    std::string newLine = std::string(key) + "=" + std::string(value);
    if (found) {
        for (size_t i = first; i < last; ++i) {
            std::string_view k, v;
            if (KeyValue(lines[i].text, &k, &v) && EqualNoCase(k, key)) {
                size_t from = lines[i].begin;
                size_t textEnd = from + lines[i].text.size();
                if (!valueIn) {
                    content.erase(from, lines[i].end - from);
                } else {
                    content.replace(from, textEnd - from, newLine);
                }
                return true;
            }
        }
        if (!valueIn)
            return true;
        // After the group's last non-blank line.
        size_t at = first - 1;
        for (size_t i = first; i < last; ++i)
            if (!Trim(lines[i].text).empty())
                at = i;
        size_t pos = lines[at].end;
        std::string insert = newLine + eol;
        if (pos == content.size() && !content.empty() && content.back() != '\n')
            insert = eol + insert;
        content.insert(pos, insert);
        return true;
    }
    if (!valueIn)
        return true;
    if (!content.empty() && content.back() != '\n')
        content += eol;
    content += "[" + std::string(app) + "]" + eol + newLine + eol;
    return true;
}

std::vector<std::string> ProfileNames(std::string_view content, const char *app)
{
    std::vector<std::string> names;
    std::vector<Line> lines = SplitLines(content);
    if (!app) {
        for (const auto &l : lines) {
            std::string_view name;
            if (SectionName(l.text, &name))
                names.emplace_back(name);
        }
        return names;
    }
    size_t first = 0, last = 0;
    if (!FindSection(lines, Trim(app), &first, &last))
        return names;
    for (size_t i = first; i < last; ++i) {
        std::string_view k, v;
        if (KeyValue(lines[i].text, &k, &v))
            names.emplace_back(k);
    }
    return names;
}

uint32_t GetPrivateProfileString(const char *app, const char *key, const char *defaultValue, char *out, uint32_t size,
                                 const char *fileName)
{
    if (!out || size == 0)
        return 0;
    if ((!app || !key) && fileName) {
        // The names of all groups (no app) or of all keys of a group, each
        // zero-terminated, with one more zero after the last.
        std::string content;
        ReadFile(fileName, &content);
        std::string list;
        for (const auto &n : ProfileNames(content, app))
            list.append(n).push_back('\0');
        if (size < 2) {
            out[0] = '\0';
            return 0;
        }
        if (list.size() + 1 > size) {
            std::memcpy(out, list.data(), size - 2);
            out[size - 2] = out[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(out, list.data(), list.size());
        out[list.size()] = '\0';
        if (list.empty() && size > 1)
            out[1] = '\0';
        return static_cast<uint32_t>(list.size());
    }
    std::string value;
    bool found = false;
    if (app && key && fileName) {
        std::string content;
        if (ReadFile(fileName, &content))
            found = FindProfileValue(content, app, key, &value);
    }
    if (!found) {
        std::string_view d = defaultValue ? std::string_view(defaultValue) : std::string_view();
        while (!d.empty() && d.back() == ' ')
            d.remove_suffix(1);
        value.assign(d.data(), d.size());
    }
    size_t limit = size - 1;
    if (found && value.size() >= limit && limit > 0)
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "value of [%s] %s in %s reaches the %u-byte read limit (%zu bytes)", app,
                     key, fileName, static_cast<unsigned>(limit), value.size());
    size_t n = Utf8SafePrefix(value, limit);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<uint32_t>(n);
}

int FindProfileInt(std::string_view content, std::string_view app, std::string_view key, int defaultValue)
{
    std::string value;
    if (!FindProfileValue(content, app, key, &value))
        return defaultValue;
    const char *p = value.c_str();
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p)
        return 0;
    return static_cast<int>(v);
}

int GetPrivateProfileInt(const char *app, const char *key, int defaultValue, const char *fileName)
{
    std::string content;
    if (!app || !key || !fileName || !ReadFile(fileName, &content))
        return defaultValue;
    return FindProfileInt(content, app, key, defaultValue);
}

bool WritePrivateProfileString(const char *app, const char *key, const char *value, const char *fileName)
{
    return WritePrivateProfileString(app, key, value, fileName, nullptr);
}

bool WritePrivateProfileString(const char *app, const char *key, const char *value, const char *fileName,
                               ProfileRefusal *refusal)
{
    using Kind = ProfileRefusalKind;
    const auto refuse = [refusal](Kind kind, const std::string &file, const std::string &why) {
        if (refusal)
            *refusal = {kind, file, why};
        return false;
    };
    // Refusals the user must mend (a link, a mode, a lock) are logged once per file and reason.
    const auto refuseSaid = [&refuse](Kind kind, const std::string &file, const std::string &why) {
        LogWriteRefusalOnce(file, why);
        return refuse(kind, file, why);
    };
    if (!app || !fileName || !*fileName)
        return refuse(Kind::Failed, fileName ? fileName : "", "no group or no file named");
    std::unique_lock<std::timed_mutex> guard(g_writeMutex, std::chrono::milliseconds(kProfileBusyWaitMs));
    if (!guard.owns_lock()) {
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s is busy in this program: [%s] not written", fileName,
                     app);
        return refuse(Kind::HeldByOwnProgram, fileName, "stayed busy in this program");
    }
    // A link stays a link: the file it names is locked and replaced.
    std::string target;
    std::string why;
    if (!ResolveLinks(fileName, &target, &why))
        return refuseSaid(Kind::UnsafeLink, fileName, why);
    // Judged before the lock is touched: a read-only spell must leave the
    // lock as its writers need it.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return refuseSaid(Kind::ReadOnly, target,
                          std::string("may not be written by this account: ") + std::strerror(errno));
    const suite::UniqueFd dirFd(::open(DirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.IsValid())
        return refuse(Kind::Failed, target, std::string("its folder cannot be opened: ") + std::strerror(errno));
    // Every writer of the file (the download program, another account
    // sharing it) takes the lock beside it; without one the write is
    // refused, as two unlocked writers lose each other's changes.
    const detail::ProfileWriteLock lock(target);
    if (lock.GetState() == detail::ProfileWriteLock::Busy) {
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s stayed locked: %s; [%s] not written", target.c_str(),
                     lock.Why().c_str(), app);
        return refuse(lock.Kind(), target, "stayed locked: " + lock.Why());
    }
    if (lock.GetState() == detail::ProfileWriteLock::NoLock)
        return refuseSaid(lock.Kind(), target, lock.Why());
    RemoveStaleTemporaries(target);
    std::string content;
    const SettingsFileRead read = ReadSettingsFile(target, kMaxProfileFileBytes, &content, &why);
    if (read == SettingsFileRead::Failed || read == SettingsFileRead::Refused) {
        // Writing back what could be read would lose the rest of the file,
        // and a file that is no plain file is the user's to mend.
        const int err = errno;
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            TRESSIC_LOGF(TRESSIC_ERROR, "CVorla", "settings file %s cannot be read whole (%s, errno %d); not written",
                         target.c_str(), why.c_str(), err);
        return refuse(Kind::Failed, target,
                      "cannot be read whole (" + (why.empty() ? std::string(std::strerror(err)) : why) + ")");
    }
    const std::string before = content;
    if (!SetProfileValue(content, app, key, value))
        return refuse(Kind::Failed, target, "a name or value would break its lines");
    if (content != before && !WriteFileAtomically(target, content, dirFd.Get())) {
        const int err = errno;
        return refuse(err == EACCES || err == EPERM || err == EROFS ? Kind::ReadOnly : Kind::Failed, target,
                      std::string("cannot be written: ") + std::strerror(err));
    }
    return true;
}

std::string ProfileWriteLockPath(const std::string &fileName)
{
    std::string target;
    std::string why;
    return ResolveLinks(fileName, &target, &why) ? detail::LockPathOf(target) : std::string();
}

SettingsFileRead ReadSettingsFile(const std::string &path, size_t maxBytes, std::string *content, std::string *why)
{
    content->clear();
    const auto refuse = [why](const char *text) {
        if (why)
            *why = text;
        return SettingsFileRead::Refused;
    };
    // Judged before it is opened: opening a FIFO waits for a writer, and
    // opening a device can do anything.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SettingsFileRead::Missing : SettingsFileRead::Failed;
    if (!S_ISREG(st.st_mode))
        return refuse(S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");
    // Without blocking, and judged again on what was opened: it may have
    // been swapped since.
    const suite::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsValid())
        return errno == ENOENT ? SettingsFileRead::Missing : SettingsFileRead::Failed;
    if (::fstat(fd.Get(), &st) != 0)
        return SettingsFileRead::Failed;
    if (!S_ISREG(st.st_mode))
        return refuse("is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return refuse("is larger than settings ever are");
    char buf[16384];
    for (;;) {
        const size_t want = std::min(sizeof(buf), maxBytes + 1 - content->size());
        const ssize_t n = ::read(fd.Get(), buf, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SettingsFileRead::Failed;
        if (n == 0)
            return SettingsFileRead::Whole;
        content->append(buf, static_cast<size_t>(n));
        if (content->size() > maxBytes) {
            content->clear();
            return refuse("is larger than settings ever are");
        }
    }
}

bool ReadProfileValue(const std::string &fileName, const std::string &app, const std::string &key, std::string *value)
{
    std::string content;
    if (!ReadFile(fileName, &content))
        return false;
    return FindProfileValue(content, app, key, value);
}

bool ReadProfileContent(const std::string &fileName, std::string *content)
{
    return ReadProfileFile(fileName, content) == SettingsFileRead::Whole;
}

bool HasProfileKey(const std::string &fileName, const std::string &app, const std::string &key)
{
    return ReadProfileValue(fileName, app, key, nullptr);
}

} // namespace win32
