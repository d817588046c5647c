/*
 * Process-wide halvane settings: download-process mode, download pace and cache directory, each
 * set explicitly or else read once from the environment, plus loading the catalogue file. A setter
 * always wins over the environment, and one mutex guards all three values so readers and setters
 * on other threads see whole values.
 */
#include "halvane/Catalogue.h"
#include "halvane/HalvaneSettings.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace halvane {
namespace {

std::mutex g_mutex;
std::string g_cacheDir;
// g_pace uses -1 the same way; a set or environment pace is clamped to at least 0, so -1 can only
// mean "not decided yet".
int g_download = -1; // -1: not decided yet
double g_pace = -1;

} // namespace

void SetDownloadProcess(bool on)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_download = on ? 1 : 0;
}

bool IsDownloadProcess()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_download < 0) {
        const char *env = getenv("HALVANE_DOWNLOAD_PROCESS");
        // Only a value starting with '1' enables the mode, so "true" or "yes" count as off, and
        // the answer is cached after the first read.
        g_download = env && env[0] == '1' ? 1 : 0;
    }
    return g_download == 1;
}

void SetDownloadPace(double factor)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pace = factor < 0 ? 0 : factor;
}

double DownloadPace()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_pace < 0) {
        const char *env = getenv("HALVANE_DOWNLOAD_PACE");
        // Without the variable the pace is 32; a non-numeric value makes atof return 0, which
        // gives a pace of 0.
        g_pace = env ? std::max(0.0, atof(env)) : 32.0;
    }
    return g_pace;
}

void SetCacheDir(const std::string &dir)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cacheDir = dir;
}

std::string CacheDir()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Precedence: the explicit directory, then HALVANE_CACHE_DIR, then $XDG_CACHE_HOME/halvane,
    // then $HOME/.cache/halvane, then the /tmp fallback; empty variables are skipped.
    if (!g_cacheDir.empty())
        return g_cacheDir;
    if (const char *env = getenv("HALVANE_CACHE_DIR"); env && *env)
        return env;
    if (const char *xdg = getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::string(xdg) + "/halvane";
    if (const char *home = getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/halvane";
    return "/tmp/halvane-cache";
}

bool SetCatalogueFile(const std::string &path, std::string *error)
{
    return Catalogue::LoadFile(path, error);
}

} // namespace halvane
