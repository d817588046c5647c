// Where the window-message sockets live and what they are called.
#include "win32/WindowMessage.h"

#include "mossen/Transfer.h"
#include "tressic/PrivateDir.h"
#include "tressic/Tressic.h"

#include <climits>
#include <cstdint>
#include <mutex>
#include <sys/un.h>
#include <unistd.h>

namespace win32 {

namespace {
const char kSubfolder[] = "winmsg";
constexpr size_t kMaxSocketPath = sizeof(sockaddr_un{}.sun_path) - 1;

struct TestFolder {
    std::mutex lock;
    std::string dir;
    bool check = true;
};

TestFolder &CurrentTestFolder()
{
    static TestFolder folder;
    return folder;
}

bool IsKeptByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void SetError(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}
} // namespace

std::string EncodeWindowTitle(const std::string &utf8Title)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8Title.size() * 3);
    for (unsigned char c : utf8Title) {
        if (IsKeptByte(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string WindowMessageDirectory(std::string *error)
{
    std::string dir;
    bool check = true;
    {
        TestFolder &test = CurrentTestFolder();
        std::lock_guard<std::mutex> guard(test.lock);
        dir = test.dir;
        check = test.check;
    }
    if (dir.empty()) {
        std::string why;
        dir = ipc::SocketDirectory(kSubfolder, &why);
        if (dir.empty()) {
            SetError(error, why);
            TressicLog(TRESSIC_WARN, "win32", "window messages: %s", why.c_str());
            return std::string();
        }
    }
    // The folder may have changed since it was made: check it on every use.
    if (check && !tressic::IsPrivateDir(dir)) {
        const std::string why =
            "the window-message folder " + dir + " is not a private folder of this user (owner, mode 0700, no link)";
        SetError(error, why);
        TressicLog(TRESSIC_WARN, "win32", "window messages refused: %s", why.c_str());
        return std::string();
    }
    return dir;
}

std::string WindowMessageSocketPath(const std::string &utf8Title, std::string *error)
{
    if (utf8Title.empty()) {
        SetError(error, "empty window title");
        return std::string();
    }
    std::string dir = WindowMessageDirectory(error);
    if (dir.empty())
        return std::string();
    std::string path = dir + "/" + EncodeWindowTitle(utf8Title);
    // A path longer than a socket address holds (a long title, or any title
    // below a deep home folder) is named by the title's digest, a short name
    // that the socket helpers reach through its folder (mossen/UnixSocket.h)
    // as they do for the pipes.
    if (path.size() > kMaxSocketPath)
        path = dir + "/" + WindowTitleDigestName(utf8Title);
    if (path.size() + sizeof ".lock" > PATH_MAX) {
        SetError(error, "the title's socket path " + path + " is longer than the " + std::to_string(PATH_MAX) +
                            " bytes a path may have");
        return std::string();
    }
    return path;
}

std::string WindowTitleDigestName(const std::string &utf8Title)
{
    // FNV-1a, 64 bits: the same on every build and process. "%Z" never
    // starts an encoded title, so the two kinds of names cannot meet.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : utf8Title) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string name = "%Z";
    for (int shift = 60; shift >= 0; shift -= 4)
        name.push_back(kHex[(hash >> shift) & 0xF]);
    return name;
}

uid_t WindowMessageOwnUid()
{
    return geteuid();
}

void SetWindowMessageDirectoryForTest(const std::string &dir, bool checkFolder)
{
    TestFolder &test = CurrentTestFolder();
    std::lock_guard<std::mutex> guard(test.lock);
    test.dir = dir;
    test.check = checkFolder;
}

} // namespace win32
