/*
 * Reads and edits INI-style settings files with the Windows profile functions' behaviour: content
 * is split into lines, "[group]" headers and key=value lines are matched without regard to case,
 * and edits are made in memory. Readers go through ReadSettingsFile, which accepts only a whole
 * regular file within kMaxProfileFileBytes; every other outcome reads as absent. Writers first
 * screen each edit with KeepsLines. RewriteSettings then serializes writes inside the process,
 * resolves links, checks access and group, and takes the lock beside the file. It reads the opened
 * file, applies SetProfileValue for every edit, and replaces the file only when the content
 * changed. Failures come back as a ProfileRefusal.
 */
#include "win32/Profile.h"

#include "ProfileFiles.h"
#include "ProfileWriteLock.h"
#include "win32/CodePage.h"
#include "suite/UniqueFd.h"
#include "tressic/Tressic.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32 {

namespace {

// Serializes rewrites among this process's threads. It is taken with a kProfileBusyWaitMs timeout,
// so a long-held write makes later calls refuse with HeldByOwnProgram instead of waiting without
// end.
std::timed_mutex g_writeMutex;

// Strips spaces and tabs at the front, and spaces, tabs and a carriage return at the back; " \tkey
// = v\r" becomes "key = v".
std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// Compares bytes under std::tolower in the current C locale. The cast to unsigned char keeps bytes
// above 127 valid arguments.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The views point into the content that was split, so they are only good while that string is
// unchanged. SetProfileValue makes one change and returns without touching them again.
struct Line {
    size_t begin;          // offset of the line in the content
    size_t end;            // offset after its line break (or end of content)
    std::string_view text; // without the line break
};

// A leading UTF-8 byte order mark is skipped so the first header still parses, while offsets still
// count from the true start. A final newline adds no empty line, and empty content gives none;
// "a\r\nb" gives {0,3,"a"} and {3,4,"b"}.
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

// Any trimmed line opening with '[' is a header. Without a ']' the rest of the line is the name,
// so "[ Net " names "Net"; text after ']' is ignored.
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

// Lines opening with ';' are comments. The split is at the first '=', so "a=b=c" gives key "a" and
// value "b=c", and "=x" gives an empty key.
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
    // Only the first header with the name counts, so readers and writers both ignore later
    // duplicate groups. The range runs to the next header of any name, or to the end.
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

// The first line break decides. Content with no break, empty content included, gets CRLF.
std::string EolOf(std::string_view content)
{
    size_t nl = content.find('\n');
    if (nl != std::string_view::npos && nl > 0 && content[nl - 1] == '\r')
        return "\r\n";
    if (nl != std::string_view::npos)
        return "\n";
    return "\r\n";
}

void LogRefusalOnce(const std::string &path, const std::string &why)
{
    if (detail::FirstRefusal("read", path, why))
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s %s: read as absent", path.c_str(), why.c_str());
}

// A profile file as the readers take it: only Whole counts, anything else
// reads as absent.
SettingsFileRead ReadProfileFile(const std::string &path, std::string *content)
{
    // Missing and Failed stay silent; only Refused (a folder, a non-regular file or an oversized
    // one) is logged, once per path and reason.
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

bool HasLineBreak(std::string_view s)
{
    // A zero byte counts as a break too, because a C string would end there.
    return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos;
}

// Whether a write of [app] key=value keeps the file's lines (a null key or
// value: a removal).
bool KeepsLines(std::string_view appIn, const char *keyIn, const char *valueIn)
{
    // The group name may not hold ']', since that would close its header early.
    const std::string_view app = Trim(appIn);
    if (app.empty() || HasLineBreak(app) || app.find(']') != std::string_view::npos)
        return false;
    const std::string_view key = keyIn ? Trim(keyIn) : std::string_view();
    // A key may not hold '=' or open with ';' or '[', or the line would split differently, read as
    // a comment or read as a header. A value may hold both, since only the first '=' splits.
    if (keyIn && (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos || key.front() == ';' ||
                  key.front() == '['))
        return false;
    return !valueIn || !HasLineBreak(valueIn);
}

constexpr const char *kBreaksLines = "a name or value would break its lines";

// One change of a rewrite, judged to keep the file's lines.
struct Edit {
    // The pointers are borrowed from the caller. A null key removes the whole group; a null value
    // removes the key.
    const char *app;
    const char *key;
    const char *value;
};

// "[A], [B]": the groups of the edits, for the log.
std::string GroupsOf(const std::vector<Edit> &edits)
{
    // Names keep first-seen order and are compared exactly, so "[Net]" and "[net]" are both
    // listed.
    std::vector<std::string> groups;
    for (const Edit &edit : edits)
        if (std::find(groups.begin(), groups.end(), edit.app) == groups.end())
            groups.emplace_back(edit.app);
    std::string text;
    for (const std::string &group : groups)
        text += (text.empty() ? "[" : ", [") + group + "]";
    return text;
}

// The file read and rewritten once with all edits, under its lock: false
// with *refusal when the file refuses them.
bool RewriteSettings(const char *fileName, const std::vector<Edit> &edits, ProfileRefusal *refusal)
{
    using Kind = ProfileRefusalKind;
    // Stores the refusal and yields false; refusal must not be null.
    const auto refuse = [refusal](Kind kind, const std::string &file, const std::string &why) {
        *refusal = {kind, file, why};
        return false;
    };
    // Refusals the user must mend (a link, a mode, a lock) are logged once per file and reason.
    const auto refuseSaid = [&refuse](Kind kind, const std::string &file, const std::string &why) {
        detail::LogWriteRefusalOnce(file, why);
        return refuse(kind, file, why);
    };
    std::unique_lock<std::timed_mutex> guard(g_writeMutex, std::chrono::milliseconds(kProfileBusyWaitMs));
    if (!guard.owns_lock()) {
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s is busy in this program: %s not written", fileName,
                     GroupsOf(edits).c_str());
        return refuse(Kind::HeldByOwnProgram, fileName, "stayed busy in this program");
    }
    // A link stays a link: the file it names is locked and replaced.
    std::string target;
    std::string why;
    // All later checks and writes use the resolved target, not the name the caller gave.
    if (!detail::ResolveLinks(fileName, &target, &why))
        return refuseSaid(Kind::UnsafeLink, fileName, why);
    // Judged before the lock is touched: a read-only spell must leave the
    // lock as its writers need it. Judged again on the file opened.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return refuseSaid(Kind::ReadOnly, target,
                          std::string("may not be written by this account: ") + std::strerror(errno));
    struct stat judged;
    // When stat fails (the file is missing) there is no group to keep and the check is skipped.
    if (::stat(target.c_str(), &judged) == 0 && !detail::MayKeepGroup(judged, &why))
        return refuseSaid(Kind::GroupShared, target, why);
    // Later opens, the lock, the temporaries and the final rename all go through this descriptor,
    // relative to the same folder.
    const suite::UniqueFd dirFd(::open(detail::DirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.IsValid())
        return refuse(Kind::Failed, target, std::string("its folder cannot be opened: ") + std::strerror(errno));
    // Every writer of the file (the download program, another account
    // sharing it) takes the lock beside it; without one the write is
    // refused, as two unlocked writers lose each other's changes.
    const detail::ProfileWriteLock lock(dirFd.Get(), target);
    if (lock.GetState() == detail::ProfileWriteLock::Busy) {
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s stayed locked: %s; %s not written", target.c_str(),
                     lock.Why().c_str(), GroupsOf(edits).c_str());
        return refuse(lock.Kind(), target, "stayed locked: " + lock.Why());
    }
    // A stray lock is named: it is what the user may remove.
    if (lock.GetState() == detail::ProfileWriteLock::NoLock)
        return refuseSaid(lock.Kind(), lock.Kind() == Kind::StrayLock ? detail::LockPathOf(target) : target,
                          lock.Why());
    // Runs only once the lock is held.
    detail::RemoveStaleTemporaries(dirFd.Get(), target);
    // The file judged is the file read and replaced: opened once, never
    // through a link, and its mode and group taken from what was opened.
    // Writing back what could be read would lose the rest of the file, and
    // a file that is no plain file is the user's to mend.
    const auto unread = [&](const std::string &because, int err) {
        // The flag is static, so one error is logged per process across all files, not once per
        // file.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            TRESSIC_LOGF(TRESSIC_ERROR, "CVorla", "settings file %s %s (errno %d); not written", target.c_str(),
                         because.c_str(), err);
        return false;
    };
    detail::OpenedSettings opened;
    if (!detail::OpenSettingsToRewrite(dirFd.Get(), target, &opened, refusal)) {
        // Failed opens go to the single error log; the other kinds are logged once per file and
        // reason.
        if (refusal->kind == Kind::Failed)
            return unread(refusal->why, errno);
        detail::LogWriteRefusalOnce(refusal->file, refusal->why);
        return false;
    }
    std::string content;
    // No descriptor means the file was missing. Content stays empty, and the file is created from
    // the edits.
    if (opened.fd.IsValid()) {
        const SettingsFileRead read = detail::ReadOpenedSettings(opened.fd.Get(), kMaxProfileFileBytes, &content, &why);
        if (read != SettingsFileRead::Whole) {
            // errno is saved before building the message, which may change it.
            const int err = errno;
            refuse(Kind::Failed, target,
                   "cannot be read whole (" + (why.empty() ? std::string(std::strerror(err)) : why) + ")");
            // refusal->why is the text that refuse just stored.
            return unread(refusal->why, err);
        }
    }
    const std::string before = content;
    // Each edit sees the ones before it. Removing [A] and then setting a key in [A] recreates the
    // group at the end. The results are ignored because KeepsLines already screened every edit.
    for (const Edit &edit : edits)
        SetProfileValue(content, edit.app, edit.key, edit.value);
    // Unchanged content skips the write, so the file's mode, group and timestamps stay as they
    // were.
    if (content == before)
        return true;
    // The old file's stat makes the temporary take its mode and group. A new file is created 0666
    // under the umask.
    if (!detail::ReplaceSettings(dirFd.Get(), target, content, opened.fd.IsValid() ? &opened.st : nullptr, refusal)) {
        detail::LogWriteRefusalOnce(refusal->file, refusal->why);
        return false;
    }
    return true;
}

} // namespace

bool FindProfileValue(std::string_view content, std::string_view app, std::string_view key, std::string *value)
{
    // Only the first matching key in the first matching group is read.
    std::vector<Line> lines = SplitLines(content);
    size_t first = 0, last = 0;
    if (!FindSection(lines, Trim(app), &first, &last))
        return false;
    std::string_view wanted = Trim(key);
    for (size_t i = first; i < last; ++i) {
        std::string_view k, v;
        if (KeyValue(lines[i].text, &k, &v) && EqualNoCase(k, wanted)) {
            // One pair of matching quotes is stripped, so "\"a b\"" yields a b. A lone quote,
            // shorter than two bytes, is kept.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            // A null value turns this into an existence check, as HasProfileKey uses it.
            if (value)
                value->assign(v.data(), v.size());
            return true;
        }
    }
    return false;
}

bool SetProfileValue(std::string &content, std::string_view appIn, const char *keyIn, const char *valueIn)
{
    // False only for rejected names; every other path returns true, including edits that change
    // nothing.
    if (!KeepsLines(appIn, keyIn, valueIn))
        return false;
    const std::string_view app = Trim(appIn);
    const std::string_view key = keyIn ? Trim(keyIn) : std::string_view();
    const std::string_view value = valueIn ? std::string_view(valueIn) : std::string_view();

    // The line ending is taken before any edit, so new lines match the file's first break.
    const std::string eol = EolOf(content);
    std::vector<Line> lines = SplitLines(content);
    size_t first = 0, last = 0;
    bool found = FindSection(lines, app, &first, &last);

    // Erases from the header to the next header. For example, "[A]\nx=1\n[B]\n" without A leaves
    // "[B]\n".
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
            // Replaces only the line's text and keeps its own break. Only the first matching key
            // is changed.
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
        // "[A]\nx=1" with y=2 has no final break, so one is added first: "[A]\nx=1\ny=2\n".
        if (pos == content.size() && !content.empty() && content.back() != '\n')
            insert = eol + insert;
        content.insert(pos, insert);
        return true;
    }
    if (!valueIn)
        return true;
    if (!content.empty() && content.back() != '\n')
        content += eol;
    // Empty content with [A] k=v becomes "[A]\r\nk=v\r\n".
    content += "[" + std::string(app) + "]" + eol + newLine + eol;
    return true;
}

std::vector<std::string> ProfileNames(std::string_view content, const char *app)
{
    std::vector<std::string> names;
    std::vector<Line> lines = SplitLines(content);
    // A null app lists every header in file order, duplicates included.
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
        // Comment lines are skipped, but duplicate keys are all listed.
        if (KeyValue(lines[i].text, &k, &v))
            names.emplace_back(k);
    }
    return names;
}

uint32_t GetPrivateProfileString(const char *app, const char *key, const char *defaultValue, char *out, uint32_t size,
                                 const char *fileName)
{
    // With nowhere to write, nothing is written.
    if (!out || size == 0)
        return 0;
    // An unreadable file gives an empty list.
    if ((!app || !key) && fileName) {
        // The names of all groups (no app) or of all keys of a group, each
        // zero-terminated, with one more zero after the last.
        std::string content;
        ReadFile(fileName, &content);
        std::string list;
        for (const auto &n : ProfileNames(content, app))
            list.append(n).push_back('\0');
        // A buffer of one byte cannot hold the closing double zero, so only one zero is written.
        if (size < 2) {
            out[0] = '\0';
            return 0;
        }
        // Returns size - 2, and the last name may be cut short. With size 5 and list "ab\0cd\0",
        // "ab\0" is copied, two zeros follow, and 3 is returned.
        if (list.size() + 1 > size) {
            std::memcpy(out, list.data(), size - 2);
            out[size - 2] = out[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(out, list.data(), list.size());
        // Each name already ends in a zero, and this adds the closing one. An empty list gets two
        // zeros.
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
        // Only the default loses its trailing spaces; a found value is returned as stored.
        while (!d.empty() && d.back() == ' ')
            d.remove_suffix(1);
        value.assign(d.data(), d.size());
    }
    // One byte is kept back for the terminator.
    size_t limit = size - 1;
    if (found && value.size() >= limit && limit > 0)
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "value of [%s] %s in %s reaches the %u-byte read limit (%zu bytes)", app,
                     key, fileName, static_cast<unsigned>(limit), value.size());
    // At most limit bytes are copied, as Utf8SafePrefix chooses. The count returned leaves out the
    // terminator.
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
    // Base 10 with optional leading whitespace and sign; "12abc" gives 12.
    long v = std::strtol(p, &end, 10);
    // A value that is present but has no digits gives 0, not the default.
    if (end == p)
        return 0;
    return static_cast<int>(v);
}

int GetPrivateProfileInt(const char *app, const char *key, int defaultValue, const char *fileName)
{
    std::string content;
    // A missing name, or a file that is not read whole, gives the default.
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
    // The local lets callers pass a null refusal.
    ProfileRefusal local;
    ProfileRefusal *said = refusal ? refusal : &local;
    // A null key is allowed, since it removes the group, but a null group or file is not.
    if (!app || !fileName || !*fileName) {
        *said = {ProfileRefusalKind::Failed, fileName ? fileName : "", "no group or no file named"};
        return false;
    }
    if (!KeepsLines(app, key, value)) {
        *said = {ProfileRefusalKind::Failed, fileName, kBreaksLines};
        return false;
    }
    return RewriteSettings(fileName, {{app, key, value}}, said);
}

bool WritePrivateProfileStrings(const std::string &fileName, std::vector<ProfileEdit> &edits)
{
    std::vector<Edit> kept;
    std::vector<ProfileEdit *> keptEdits;
    for (ProfileEdit &edit : edits) {
        // Reset first, so an edit refused later never keeps a stale result.
        edit.written = false;
        // A zero byte would cut the name or value short: it breaks the line too.
        const bool whole = edit.key.find('\0') == std::string::npos && edit.value.find('\0') == std::string::npos;
        if (!whole || !KeepsLines(edit.app, edit.key.c_str(), edit.value.c_str())) {
            edit.refusal = {ProfileRefusalKind::Failed, fileName, kBreaksLines};
            continue;
        }
        // These pointers into edits stay valid because the vector is not resized before
        // RewriteSettings returns.
        kept.push_back({edit.app.c_str(), edit.key.c_str(), edit.value.c_str()});
        keptEdits.push_back(&edit);
    }
    if (kept.empty())
        return edits.empty();
    if (fileName.empty()) {
        for (ProfileEdit *edit : keptEdits)
            edit->refusal = {ProfileRefusalKind::Failed, fileName, "no file named"};
        return false;
    }
    ProfileRefusal refusal;
    // One rewrite carries every kept edit, so they are all written or none is.
    const bool written = RewriteSettings(fileName.c_str(), kept, &refusal);
    for (ProfileEdit *edit : keptEdits) {
        edit->written = written;
        if (!written)
            edit->refusal = refusal;
    }
    // True only when every edit was kept and the file was written.
    return written && kept.size() == edits.size();
}

std::string ProfileWriteLockPath(const std::string &fileName)
{
    std::string target;
    std::string why;
    // Empty when the links cannot be followed.
    return detail::ResolveLinks(fileName, &target, &why) ? detail::LockPathOf(target) : std::string();
}

SettingsFileRead ReadSettingsFile(const std::string &path, size_t maxBytes, std::string *content, std::string *why)
{
    content->clear();
    // Judged before it is opened: opening a FIFO waits for a writer, and
    // opening a device can do anything.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SettingsFileRead::Missing : SettingsFileRead::Failed;
    if (!S_ISREG(st.st_mode)) {
        if (why)
            *why = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
        return SettingsFileRead::Refused;
    }
    // Without blocking, and judged again on what was opened: it may have
    // been swapped since.
    const suite::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsValid())
        return errno == ENOENT ? SettingsFileRead::Missing : SettingsFileRead::Failed;
    return detail::ReadOpenedSettings(fd.Get(), maxBytes, content, why);
}

bool ReadProfileValue(const std::string &fileName, const std::string &app, const std::string &key, std::string *value)
{
    std::string content;
    // Any outcome but a whole read counts as not found.
    if (!ReadFile(fileName, &content))
        return false;
    return FindProfileValue(content, app, key, value);
}

bool ReadProfileContent(const std::string &fileName, std::string *content)
{
    // Same result as ReadFile, logging a refusal once.
    return ReadProfileFile(fileName, content) == SettingsFileRead::Whole;
}

bool HasProfileKey(const std::string &fileName, const std::string &app, const std::string &key)
{
    // A null value asks only whether the key exists in the first matching group.
    return ReadProfileValue(fileName, app, key, nullptr);
}

} // namespace win32
