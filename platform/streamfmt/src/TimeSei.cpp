/*
 * Carries a millisecond time as decimal text in a user-data SEI message tagged with this file's
 * UUID, leaving the placing and finding to UserDataSei.
 */
#include "streamfmt/TimeSei.h"

#include "streamfmt/UserDataSei.h"

#include <cerrno>
#include <cstdlib>

namespace streamfmt {
namespace {

const char kUuid[] = "VorlaPictureTime"; // 16 bytes
// Longest text of a 64-bit value.
constexpr size_t kMaxDigits = 20;

} // namespace

std::string TimeSei::Insert(const std::string &accessUnit, int64_t timeMs)
{
    return UserDataSei::Insert(accessUnit, UserDataSei::MakeNal(kUuid, std::to_string(timeMs)));
}

bool TimeSei::Find(const char *accessUnit, size_t length, int64_t *timeMs)
{
    std::string text;
    if (!UserDataSei::Find(accessUnit, length, kUuid, &text) || text.empty() || text.size() > kMaxDigits)
        return false;
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // A partial parse such as "12x" leaves end short of the text's end, and an out-of-range value
    // sets errno; either way *timeMs is not written.
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    *timeMs = value;
    return true;
}

} // namespace streamfmt
