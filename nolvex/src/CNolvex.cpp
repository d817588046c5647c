/*
 * Wraps one player port per object. The constructor takes a port and records it in a process-wide
 * map. StartPlay opens and plays a file on that port. The getters return times cached by
 * StartPlay, or ask the player while m_playing is set. Calls that touch play state take m_mutex.
 * Snapshot copies the shown picture out of the player on the caller's thread. SnapshotByCBFunc
 * instead posts a request that the player's display thread carries out: DisplayCallBack finds the
 * object through the map, and SnapshotInCallback writes the file, with m_snapMutex and a semaphore
 * linking the two threads.
 */
#include "nolvex/CNolvex.h"

#include "mavro/Mavro.h"
#include "tressic/Tressic.h"
#include "varnu/Varnu.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Module name passed to every TressicLog call in this file.
const char kModule[] = "zelmclient.download";
constexpr unsigned int kSnapshotWaitMs = 2000;
// Exact length handed to Davo_SetSecretKey, whatever the key's own length.
constexpr int kKeySize = 128;
// Opens for writing, creating the file or truncating an existing one, so a snapshot replaces an
// older file at the same path.
constexpr int kOpenForWriting = VARNU_FILE_WRITE | VARNU_FILE_CREATE | VARNU_FILE_TRUNCATE; // 22

// The player's older display callback carries no user pointer, so pictures
// find their object by port.
std::mutex g_portsMutex;
// Port to object, filled by the constructor and emptied by the destructor; read on the player's
// thread under g_portsMutex.
std::map<int, CNolvex *> g_ports;

} // namespace

CNolvex::CNolvex()
    : m_port(-1), m_window(0), m_playing(false), m_paused(false), m_begTime(-1), m_endTime(-1), m_fileTime(0),
      m_snapSem(nullptr), m_snapRequested(false), m_snapSucceeded(false), m_snapType(JPEG), m_bFrames(0)
{
    // If no port is granted, m_port stays -1, the object is not in g_ports, and later player calls
    // get port -1.
    int port = -1;
    if (Davo_GetPort(&port) && port >= 0) {
        m_port = port;
        std::lock_guard<std::mutex> lock(g_portsMutex);
        g_ports[port] = this;
    }
}

CNolvex::~CNolvex()
{
    // StopPlay runs first so the display callback is unhooked before the map entry and port go
    // away.
    StopPlay();
    if (m_port >= 0) {
        {
            // Waits for a picture callback that is still running.
            std::lock_guard<std::mutex> lock(g_portsMutex);
            g_ports.erase(m_port);
        }
        Davo_FreePort(m_port);
    }
}

int64_t CNolvex::DecodePackedTime(uint32_t packed)
{
    // The all-ones value means no time and maps to -1 rather than to a date.
    if (packed == 0xFFFFFFFFu)
        return -1;
    struct tm t {};
    // Fields from the top bit down are year since 2000 (6 bits), month (4), day (5), hour (5),
    // minute (6) and second (6). Example: 21<<26 | 3<<22 | 5<<17 | 10<<12 | 20<<6 | 30 decodes to
    // 2021-03-05 10:20:30.
    t.tm_year = int(packed >> 26) + 2000 - 1900;
    t.tm_mon = int((packed >> 22) & 0xF) - 1;
    t.tm_mday = int((packed >> 17) & 0x1F);
    t.tm_hour = int((packed >> 12) & 0x1F);
    t.tm_min = int((packed >> 6) & 0x3F);
    t.tm_sec = int(packed & 0x3F);
    // mktime reads the fields as local time; -1 lets it decide whether daylight saving applies.
    t.tm_isdst = -1;
    return int64_t(mktime(&t));
}

bool CNolvex::StartPlay(const std::string &file, HWND window, const std::string &key)
{
    VARNU_Guard guard(m_mutex);
    StopPlay();
    if (file.empty())
        return false;
    // Cleared before any early return, so a failed start leaves -1, -1 and 0 rather than the
    // previous file's values.
    m_begTime = m_endTime = -1;
    m_fileTime = 0;
    if (!key.empty()) {
        // The player reads 128 bytes; the key text is often shorter.
        char padded[kKeySize] = {};
        // Keys longer than 128 bytes are cut; shorter ones are followed by zeros.
        std::memcpy(padded, key.data(), std::min<size_t>(key.size(), sizeof padded));
        if (!Davo_SetSecretKey(m_port, 1, padded, kKeySize))
            return false;
    }
    if (!Davo_OpenFile(m_port, file.c_str())) {
        Davo_CloseFile(m_port);
        return false;
    }
    Davo_SetFileEndCallback(m_port, &CNolvex::FileEndCallBack, this);
    unsigned int first = 0xFFFFFFFFu, last = 0xFFFFFFFFu, reserved = 0;
    // If the player gives no range, both times stay -1.
    if (Davo_GetFileTimeEx(m_port, &first, &last, &reserved)) {
        m_begTime = DecodePackedTime(first);
        m_endTime = DecodePackedTime(last);
    }
    m_fileTime = Davo_GetFileTime(m_port);
    if (!Davo_Play(m_port, window)) {
        Davo_CloseFile(m_port);
        m_begTime = m_endTime = -1;
        m_fileTime = 0;
        return false;
    }
    // Hooked only after Play succeeds, so pictures reach SnapshotInCallback only for a running
    // file.
    Davo_SetDisplayCallBack(m_port, &CNolvex::DisplayCallBack);
    m_window = window;
    m_file = file;
    // Set last: every getter that asks the player checks this flag first.
    m_playing = true;
    return true;
}

void CNolvex::StopPlay()
{
    VARNU_Guard guard(m_mutex);
    if (!m_playing)
        return;
    // Unhooked before Stop so no new picture reaches the snapshot path during teardown. The cached
    // begin, end and length are kept and remain readable after stopping.
    Davo_SetDisplayCallBack(m_port, nullptr);
    Davo_Stop(m_port);
    Davo_CloseFile(m_port);
    m_window = 0;
    m_playing = false;
    m_paused = false;
    m_bFrames = 0;
}

bool CNolvex::IsPlay() const
{
    VARNU_Guard guard(m_mutex);
    return m_playing;
}

bool CNolvex::Snapshot(const std::string &path, SnapshotType type)
{
    VARNU_Guard guard(m_mutex);
    if (!m_playing || path.empty()) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s(%d)]\n[DL]Now unavailable threads\n", "CNolvex::Snapshot", __LINE__);
        return false;
    }
    if (type != JPEG && type != BMP) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s(%d)]\nunknown snapshot type %d\n", "CNolvex::Snapshot", __LINE__,
                   static_cast<int>(type));
        return false;
    }
    // Recorded before the capture, so it names this path even when the capture below fails.
    m_lastSnapshotPath = path;
    int width = 0, height = 0;
    if (!Davo_GetPictureSize(m_port, &width, &height) || width <= 0 || height <= 0)
        return false;
    // Worked example: a 320x180 picture gives 86400 bytes for JPEG and 288000 for BMP; a 704x288
    // or 704x240 BMP gets nine bytes per pixel instead of five.
    const size_t pixels = size_t(width) * size_t(height);
    size_t size;
    if (type == JPEG)
        size = pixels * 3 / 2;
    else if (type == BMP)
        size = (width == 704 && (height == 288 || height == 240)) ? pixels * 9 : pixels * 5;
    else
        return false;
    std::vector<unsigned char> buffer(size, 0);
    unsigned int used = 0;
    const int filled = type == JPEG ? Davo_GetJPEG(m_port, buffer.data(), unsigned(size), &used)
                                    : Davo_GetBMP(m_port, buffer.data(), unsigned(size), &used);
    // A reported length larger than the buffer is refused instead of written.
    if (!filled || used > size)
        return false;
    const VARNU_FILE f = VARNU_OpenFile(path.c_str(), kOpenForWriting, VARNU_FILE_PERM_DEFAULT);
    if (f == VARNU_INVALID_FILE)
        return false;
    // Close before deleting, so a failed write leaves no file behind.
    if (VARNU_WriteFile(f, buffer.data(), used) == -1) {
        VARNU_CloseFile(f);
        VARNU_DeleteFile(path.c_str());
        return false;
    }
    // A failed close is treated like a failed write, and the file is removed.
    if (VARNU_CloseFile(f) == -1) {
        VARNU_DeleteFile(path.c_str());
        return false;
    }
    return true;
}

int64_t CNolvex::GetEndTime() const
{
    VARNU_Guard guard(m_mutex);
    return m_endTime;
}

int64_t CNolvex::GetBegTime() const
{
    VARNU_Guard guard(m_mutex);
    return m_begTime;
}

unsigned int CNolvex::GetRecordTime() const
{
    VARNU_Guard guard(m_mutex);
    return m_fileTime;
}

unsigned int CNolvex::GetPlayedTime() const
{
    VARNU_Guard guard(m_mutex);
    return m_playing ? Davo_GetPlayedTime(m_port) : 0;
}

int64_t CNolvex::GetOSDTime() const
{
    VARNU_Guard guard(m_mutex);
    return m_playing ? DecodePackedTime(Davo_GetSpecialData(m_port)) : -1;
}

int CNolvex::GetPlayPos() const
{
    VARNU_Guard guard(m_mutex);
    // The player reports a fraction: 0.257 becomes 25, truncated toward zero.
    return m_playing ? int(Davo_GetPlayPos(m_port) * 100.0f) : 0;
}

bool CNolvex::SetPlayPos(int percent)
{
    VARNU_Guard guard(m_mutex);
    if (!m_playing)
        return false;
    // 25 is sent as 0.25; the value is not clamped here.
    const bool ok = Davo_SetPlayPos(m_port, float(percent) / 100.0f) != 0;
    if (ok && m_paused)
        Davo_OneByOne(m_port); // shows the new position while paused
    return ok;
}

bool CNolvex::Pause(bool pause)
{
    VARNU_Guard guard(m_mutex);
    if (!m_playing)
        return false;
    // Asking for the current state succeeds without calling the player.
    if (m_paused == pause)
        return true;
    const bool ok = Davo_Pause(m_port, pause ? 1 : 0) != 0;
    if (ok)
        m_paused = pause;
    return ok;
}

bool CNolvex::IsPause() const
{
    VARNU_Guard guard(m_mutex);
    return m_paused;
}

bool CNolvex::RefreshPlay() const
{
    VARNU_Guard guard(m_mutex);
    return m_playing;
}

bool CNolvex::ThrowBFrame(unsigned int count)
{
    VARNU_Guard guard(m_mutex);
    if (!m_playing || !Davo_ThrowBFrameNum(m_port, count))
        return false;
    // Kept only when the player accepts the count; StopPlay resets it to 0.
    m_bFrames = count;
    return true;
}

bool CNolvex::RegisterDrawFun(DrawFun callback, void *user)
{
    VARNU_Guard guard(m_mutex);
    return m_playing && Davo_RegisterDrawFun(m_port, callback, user) != 0;
}

bool CNolvex::SetDisplayRegion(float, float, float, float)
{
    return true;
}

std::string CNolvex::GetLastSnapshotPath() const
{
    VARNU_Guard guard(m_mutex);
    return m_lastSnapshotPath;
}

bool CNolvex::SnapshotByCBFunc(const std::string &path, SnapshotType type)
{
    {
        VARNU_Guard guard(m_mutex);
        // Recorded before validation, so a refused request still changes GetLastSnapshotPath.
        m_lastSnapshotPath = path;
        if (!m_playing || path.empty() || (type != JPEG && type != BMP))
            return false;
    }
    VARNU_SEM sem = nullptr;
    // Starts at zero, so the wait below returns only on a post from SnapshotInCallback or on the 2
    // s timeout.
    if (VARNU_SemCreate(&sem, 0) != VARNU_OK)
        return false;
    {
        VARNU_Guard snap(m_snapMutex);
        m_snapSem = sem;
        m_snapPath = path;
        m_snapType = type;
        m_snapSucceeded = false;
        m_snapRequested = true;
    }
    // Not under m_mutex: the next picture may take a while, and StopPlay must not wait for it.
    VARNU_SemTimedWait(sem, kSnapshotWaitMs);
    bool ok;
    {
        VARNU_Guard snap(m_snapMutex);
        // Cleared under m_snapMutex, so a picture arriving after a timeout writes nothing and
        // cannot post to the semaphore destroyed below.
        m_snapRequested = false;
        m_snapSem = nullptr;
        ok = m_snapSucceeded;
    }
    VARNU_SemDestroy(sem);
    return ok;
}

void CNolvex::SnapshotInCallback(const char *buffer, int size, int width, int height)
{
    VARNU_Guard snap(m_snapMutex);
    // Only one picture per request is converted; the flag is cleared once it is handled.
    if (!m_snapRequested)
        return;
    const int r = m_snapType == BMP ? Davo_ConvertToBmpFile(buffer, size, width, height, 3, m_snapPath.c_str())
                                    : Davo_ConvertToJpegFile(buffer, size, width, height, 3, m_snapPath.c_str());
    m_snapSucceeded = r != 0;
    m_snapRequested = false;
    if (m_snapSem)
        VARNU_SemPost(m_snapSem);
}

void CNolvex::DisplayCallBack(int port, const char *buffer, int size, int width, int height, int, int, void *)
{
    // Held for the whole call, so the destructor's erase waits until this picture is done.
    std::lock_guard<std::mutex> lock(g_portsMutex);
    auto it = g_ports.find(port);
    if (it != g_ports.end())
        it->second->SnapshotInCallback(buffer, size, width, height);
}

void CNolvex::FileEndCallBack(int, void *) {}
