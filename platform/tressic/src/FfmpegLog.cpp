#include "tressic/FfmpegLog.h"

#include "tressic/Tressic.h"

#include "avlazy/AvLazy.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <string>

namespace tressic {
namespace {

constexpr const char *kModule = "libav";

struct State {
    std::mutex mutex;
    std::string partial; // a line still waiting for its end
    int printPrefix = 1;
    std::string last;
    int lastLevel = 0;
    int repeats = 0;
};

State &Shared()
{
    static State state;
    return state;
}

// Under the state's mutex.
void WriteRepeatsLocked(State &s)
{
    if (s.repeats > 0)
        TressicLog(s.lastLevel, kModule, "Last message repeated %d times", s.repeats);
    s.repeats = 0;
}

void Callback(void *avcl, int level, const char *format, va_list args)
{
    if (level > av_log_get_level())
        return;
    const int ours = FfmpegLevel(level);
    if (ours == 0)
        return;
    State &s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    char piece[1024];
    av_log_format_line2(avcl, level, format, args, piece, sizeof piece, &s.printPrefix);
    s.partial += piece;
    // FFmpeg writes some lines in pieces: log only whole lines.
    if (s.partial.empty() || s.partial.back() != '\n')
        return;
    std::string line;
    line.swap(s.partial);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.empty())
        return;
    if (line == s.last && ours == s.lastLevel) {
        ++s.repeats;
        return;
    }
    WriteRepeatsLocked(s);
    s.last = line;
    s.lastLevel = ours;
    TressicLog(ours, kModule, "%s", line.c_str());
}

} // namespace

int FfmpegLevel(int avLevel)
{
    if (avLevel <= AV_LOG_ERROR)
        return TRESSIC_ERROR;
    if (avLevel <= AV_LOG_WARNING)
        return TRESSIC_WARN;
    if (avLevel <= AV_LOG_INFO)
        return TRESSIC_INFO;
    if (avLevel <= AV_LOG_DEBUG)
        return TRESSIC_DEBUG;
    return 0;
}

void RouteFfmpegLog()
{
    static std::once_flag once;
    // Without FFmpeg's libraries there is nothing to route; the feature that
    // needs them reports that itself.
    std::call_once(once, [] {
        if (avlazy::Load().empty())
            av_log_set_callback(&Callback);
    });
}

void FlushFfmpegLog()
{
    State &s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    WriteRepeatsLocked(s);
    s.last.clear();
}

} // namespace tressic
