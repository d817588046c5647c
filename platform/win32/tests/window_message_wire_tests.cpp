// The window-message wire: request reader, reply and title encoding.
#include "win32/WindowMessage.h"
#include "win32/WindowMessageWire.h"
#include "suite/UniqueFd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

using State = win32::WindowMessageReader::State;

std::string RequestBytes(uint32_t message, uint64_t code, const std::string &payload, uint32_t declaredSize)
{
    win32::WindowMessageRequest r;
    r.message = message;
    r.wParam = 0x1122334455667788ull;
    r.dwData = code;
    r.payload.assign(payload.begin(), payload.end());
    std::string bytes = win32::EncodeWindowMessageRequest(r);
    std::memcpy(&bytes[24], &declaredSize, 4); // little-endian host
    return bytes;
}

TEST(WindowMessageWire, RequestLayoutIsLittleEndian)
{
    win32::WindowMessageRequest r;
    r.wParam = 0x0102030405060708ull;
    r.dwData = 19801;
    r.payload = {'{', '}'};
    const std::string bytes = win32::EncodeWindowMessageRequest(r);
    const std::string expected("WMCD"
                               "\x4A\x00\x00\x00"
                               "\x08\x07\x06\x05\x04\x03\x02\x01"
                               "\x59\x4D\x00\x00\x00\x00\x00\x00"
                               "\x02\x00\x00\x00"
                               "{}",
                               30);
    EXPECT_EQ(bytes, expected);
}

TEST(WindowMessageWire, ReaderCases)
{
    const std::string good = RequestBytes(0x4A, 19801, "{\"a\":1}", 7);
    struct Case {
        const char *name;
        std::string bytes;
        State state;
    } cases[] = {
        {"good", good, State::Complete},
        {"raise-only, no payload", RequestBytes(0x4A, 19801, "", 0), State::Complete},
        {"bad magic", "WMCX" + good.substr(4), State::BadMagic},
        {"bad magic seen before the header ends", "XMCD", State::BadMagic},
        {"wrong message", RequestBytes(0x4B, 19801, "", 0), State::BadMessage},
        {"exactly 4 MiB announced", RequestBytes(0x4A, 1, "", 4u << 20), State::NeedMore},
        {"over 4 MiB", RequestBytes(0x4A, 1, "", (4u << 20) + 1), State::TooLarge},
        {"truncated header", good.substr(0, 10), State::NeedMore},
        {"closed before the payload", good.substr(0, win32::kWindowMessageHeaderSize + 3), State::NeedMore},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        win32::WindowMessageReader whole;
        EXPECT_EQ(whole.Feed(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size()), c.state);
        win32::WindowMessageReader byByte;
        for (char ch : c.bytes)
            byByte.Feed(reinterpret_cast<const uint8_t *>(&ch), 1);
        EXPECT_EQ(byByte.GetState(), c.state);
    }
    win32::WindowMessageReader reader;
    reader.Feed(reinterpret_cast<const uint8_t *>(good.data()), good.size());
    EXPECT_EQ(reader.Request().dwData, 19801u);
    EXPECT_EQ(reader.Request().wParam, 0x1122334455667788ull);
    EXPECT_EQ(std::string(reader.Request().payload.begin(), reader.Request().payload.end()), "{\"a\":1}");
}

TEST(WindowMessageWire, ReplyRoundTripAndRejects)
{
    int64_t result = 0;
    EXPECT_TRUE(win32::DecodeWindowMessageReply(win32::EncodeWindowMessageReply(-5), &result));
    EXPECT_EQ(result, -5);
    EXPECT_FALSE(win32::DecodeWindowMessageReply("WMCR", &result));
    EXPECT_FALSE(win32::DecodeWindowMessageReply(std::string("WMCX") + std::string(8, '\0'), &result));
}

TEST(WindowMessageWire, TitleEncoding)
{
    struct Case {
        std::string title, encoded;
    } cases[] = {
        {"下载中心", "%E4%B8%8B%E8%BD%BD%E4%B8%AD%E5%BF%83"},
        {"Az09-._~", "Az09-._~"},
        {"a b/c%", "a%20b%2Fc%25"},
        {"..", ".."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(win32::EncodeWindowTitle(c.title), c.encoded) << c.title;
}

TEST(WindowMessageWire, LongTitlesInADeepFolderGetTheirDigestName)
{
    std::string base = (std::filesystem::temp_directory_path() / "winmsg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(&base[0]), nullptr);
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove_all(path); }
    } remove{base};
    // Named through an open descriptor ("/proc/self/fd/N", a few bytes), the
    // folder has the same short name however deep the temporary folder is.
    const suite::UniqueFd held(::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(held.IsValid()) << base;
    const std::string shortBase = "/proc/self/fd/" + std::to_string(held.Get());
    ASSERT_LT(shortBase.size(), 50u);
    // A folder of 60 bytes: the short title's encoded name fits below it,
    // the long one's does not.
    const std::string deep = shortBase + "/" + std::string(59 - shortBase.size(), 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    win32::SetWindowMessageDirectoryForTest(deep);
    const std::string shortTitle = "下载中心";
    const std::string longTitle = "录像下载中心录像下载中心录像下载中心";
    std::string error;
    EXPECT_EQ(win32::WindowMessageSocketPath(shortTitle, &error), deep + "/" + win32::EncodeWindowTitle(shortTitle));
    const std::string longPath = win32::WindowMessageSocketPath(longTitle, &error);
    EXPECT_EQ(longPath, deep + "/" + win32::WindowTitleDigestName(longTitle)) << error;
    EXPECT_LT(longPath.size(), sizeof(sockaddr_un{}.sun_path));
    // Another long title gets another name; the same title the same one.
    EXPECT_NE(win32::WindowMessageSocketPath(longTitle + "2"), longPath);
    EXPECT_EQ(win32::WindowMessageSocketPath(longTitle), longPath);
    // In a folder too deep for even the digest path to fit a socket address
    // every title takes its digest name, which the socket helpers reach
    // through the folder.
    const std::string deeper = deep + "/" + std::string(40, 'e');
    ASSERT_EQ(::mkdir(deeper.c_str(), 0700), 0);
    win32::SetWindowMessageDirectoryForTest(deeper);
    EXPECT_EQ(win32::WindowMessageSocketPath(longTitle, &error), deeper + "/" + win32::WindowTitleDigestName(longTitle))
        << error;
    EXPECT_EQ(win32::WindowMessageSocketPath(shortTitle, &error),
              deeper + "/" + win32::WindowTitleDigestName(shortTitle))
        << error;
    // Only a path the system cannot name is a clear error.
    std::string deepest = deeper;
    while (deepest.size() < PATH_MAX - 12) {
        deepest += "/" + std::string(std::min<size_t>(200, PATH_MAX - 12 - deepest.size()), 'f');
        ASSERT_EQ(::mkdir(deepest.c_str(), 0700), 0) << deepest.size();
    }
    win32::SetWindowMessageDirectoryForTest(deepest);
    EXPECT_EQ(win32::WindowMessageSocketPath(longTitle, &error), "");
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
    win32::SetWindowMessageDirectoryForTest(std::string());
}

} // namespace
