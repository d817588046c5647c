// File playback of a port: opening, pacing by the pictures' times,
// positions, frame stepping and the growth of files still being written.
#include "Port.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <ctime>

namespace mavro {
namespace {

// The longest a caller waits, 3 seconds, for the port thread to finish a file operation or to let
// go of the file; after that the call returns anyway.
constexpr auto kOpWait = std::chrono::seconds(3);

// Packs the local time of ms into 32 bits: years since 2000 in bits 26 to 31, month 22 to 25, day
// 17 to 21, hour 12 to 16, minute 6 to 11, second 0 to 5. A negative time, or a year offset
// outside 0 to 63, gives all ones.
unsigned int Packed(int64_t ms)
{
    if (ms < 0)
        return 0xFFFFFFFFu;
    const time_t t = time_t(ms / 1000);
    struct tm tm;
    localtime_r(&t, &tm);
    const int year = tm.tm_year + 1900 - 2000;
    if (year < 0 || year > 63)
        return 0xFFFFFFFFu;
    return unsigned(year) << 26 | unsigned(tm.tm_mon + 1) << 22 | unsigned(tm.tm_mday) << 17 |
           unsigned(tm.tm_hour) << 12 | unsigned(tm.tm_min) << 6 | unsigned(tm.tm_sec);
}

// Whether the file's first groups of pictures give a picture. A growing file
// with too little in it yet to tell, or an encrypted one (no key here), is
// let through.
bool FirstPictureDecodes(MediaFile &file)
{
    // The probe stops when it reaches the fourth key frame, so at most three groups are decoded.
    constexpr int kGroups = 3;
    VideoDecoder decoder;
    if (!decoder.Open(static_cast<const AVCodecParameters *>(file.Parameters())))
        return false;
    const auto &frames = file.Frames();
    constexpr size_t kEnoughUnits = 16;
    int groups = 0;
    size_t seen = 0;
    bool failed = false;
    std::string data;
    std::vector<FramePtr> pictures;
    for (size_t i = 0; i < frames.size(); ++i, ++seen) {
        // Units before the first key frame are skipped, but they still count in seen.
        if (frames[i].key && ++groups > kGroups)
            break;
        if (groups == 0)
            continue;
        bool encrypted = false;
        uint16_t seq = 0;
        if (!file.Read(i, &data, &encrypted, &seq))
            return false;
        // An encrypted unit cannot be decoded here without the key, so the file is accepted.
        if (encrypted)
            return true;
        // The failure flag is sticky: one failed unit marks the whole probe, even if later units
        // decode.
        failed =
            !decoder.Decode(reinterpret_cast<const uint8_t *>(data.data()), data.size(), frames[i].timeMs, &pictures) ||
            failed;
        if (!pictures.empty())
            return true;
    }
    // Nothing came out: no picture can be made, unless there is too little yet to tell.
    return !failed && groups <= 1 && seen < kEnoughUnits;
}

} // namespace

// The mode check, and then the opening and probing of the file, run without the mutex. Only the
// key check and the switch to File mode take it again. The error text from MediaFile::Open chooses
// between the open-file and header errors.
int Port::OpenFile(const char *path)
{
    if (!path || !*path)
        return Fail(DAVO_ERR_PARA);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mode != Mode::Idle)
            return Fail(DAVO_ERR_ORDER);
    }
    std::string error;
    std::unique_ptr<MediaFile> file = MediaFile::Open(path, &error);
    if (!file)
        return Fail(error == "cannot open file" ? DAVO_ERR_OPEN_FILE : DAVO_ERR_HEADER);
    if (!FirstPictureDecodes(*file))
        return Fail(DAVO_ERR_DECODE);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!KeyMatches(file->Encrypted(), file->KeyCheck()))
        return Fail(DAVO_ERR_KEY);
    const auto &frames = file->Frames();
    m_fileFrames = frames.size();
    // An empty file keeps both times at -1, so FileTime reports 0 for it.
    m_firstMs = frames.empty() ? -1 : frames.front().timeMs;
    m_lastMs = frames.empty() ? -1 : frames.back().timeMs;
    m_header = streamfmt::StreamHeader();
    m_header.width = uint16_t(file->Width());
    m_header.height = uint16_t(file->Height());
    m_decoderParams = file->Parameters();
    m_file = std::move(file);
    m_mode = Mode::File;
    m_next = 0;
    m_current = -1;
    m_pendingSeek = -1;
    m_endReported = false;
    // The port thread reopens the decoder, waits for a key frame before decoding, and restarts the
    // pacing clock on its next turn.
    m_decoderReady = false;
    m_needKey = true;
    m_rebase = true;
    m_cv.notify_all();
    return Ok();
}

// Switches to Idle and cuts the callbacks. From another thread it then waits up to kOpWait for
// RunFile's closed branch to drop m_file and notify.
int Port::CloseFile()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_mode != Mode::File)
        return Fail(DAVO_ERR_ORDER);
    m_mode = Mode::Idle;
    m_playing = false;
    m_cv.notify_all();
    CutCallbacks(lock, "Davo_CloseFile");
    // The port thread owns the file while it reads; it lets go when it sees
    // the mode change. From the port thread itself (a callback) the file may
    // still be in use further up the stack; the loop lets go of it when the
    // callback returns.
    if (!OnPortThread())
        m_cv.wait_for(lock, kOpWait, [&] { return !m_file || m_quit; });
    return Ok();
}

int Port::SetFileEndCallback(DavoFileEndCallBack cb, void *user)
{
    // RunFile copies the callback and its user under this mutex before calling it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_endCb = cb;
    m_endUser = user;
    return Ok();
}

int Port::SetFileRefCallBack(DavoFileRefCallBack cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refCb = cb;
    m_refUser = user;
    return Ok();
}

unsigned int Port::FileTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode != Mode::File) {
        Fail(DAVO_ERR_ORDER);
        return 0;
    }
    // Rounds up to whole seconds: first 0 ms and last 1500 ms give (1500 + 999) / 1000 = 2.
    return m_firstMs < 0 ? 0 : unsigned((m_lastMs - m_firstMs + 999) / 1000);
}

unsigned int Port::PlayedTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode != Mode::File || m_lastShownMs < 0 || m_firstMs < 0)
        return 0;
    // Truncates to whole seconds; a shown time before the first frame counts as 0.
    return unsigned(std::max<int64_t>(0, m_lastShownMs - m_firstMs) / 1000);
}

unsigned int Port::TotalFrames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode == Mode::File ? unsigned(m_fileFrames) : 0;
}

unsigned int Port::CurrentFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing shown yet (-1) reads as 0, the same as the first frame. The mode is not checked
    // here.
    return m_current < 0 ? 0 : unsigned(m_current);
}

// Each request takes a ticket. RunFile copies m_fileOpsAsked before it works and sets
// m_fileOpsDone to that copy afterwards. On the port thread itself the call returns at once,
// because waiting would block the thread that does the work; the operation then runs on the loop's
// next turn.
void Port::WaitForFileOp(std::unique_lock<std::mutex> &lock)
{
    const uint64_t ticket = ++m_fileOpsAsked;
    m_cv.notify_all();
    if (OnPortThread())
        return;
    m_cv.wait_for(lock, kOpWait, [&] { return m_fileOpsDone >= ticket || m_quit || m_mode != Mode::File; });
}

int Port::SetPlayPos(float pos)
{
    // The negated test also rejects NaN.
    if (!(pos >= 0.0f && pos <= 1.0f))
        return Fail(DAVO_ERR_PARA);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_mode != Mode::File || m_fileFrames == 0)
        return Fail(DAVO_ERR_ORDER);
    // Maps the position onto a frame index: 0.5 over 101 frames gives lround(50.0) = 50.
    m_pendingSeek = int(std::lround(double(pos) * double(m_fileFrames - 1)));
    WaitForFileOp(lock);
    return Ok();
}

float Port::PlayPos()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode != Mode::File || m_fileFrames <= 1 || m_current < 0)
        return 0.0f;
    return float(double(m_current) / double(m_fileFrames - 1));
}

int Port::Step(int direction)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_mode != Mode::File)
        return Fail(DAVO_ERR_ORDER);
    // With nothing shown yet (m_current is -1), a step of +1 targets frame 0.
    const int64_t target = m_current + direction;
    // A forward target equal to the frame count passes and is clamped to the last frame by SeekTo.
    // A forward step is not range-checked when the file has no frames or nothing has been shown.
    if (target < 0 || (direction > 0 && size_t(target) >= m_fileFrames && m_fileFrames > 0 && m_current >= 0 &&
                       size_t(target) > m_fileFrames))
        return Fail(DAVO_ERR_ORDER);
    // While held, RunFile's timed playback waits, so the stepped frame stays on screen.
    m_held = true;
    m_pendingSeek = int(target);
    m_seekFailed = false;
    WaitForFileOp(lock);
    // A step that shows nothing because decoding failed is no step.
    return m_seekFailed ? Fail(DAVO_ERR_DECODE) : Ok();
}

int Port::FileTimeEx(unsigned int *first, unsigned int *last)
{
    if (!first || !last)
        return Fail(DAVO_ERR_PARA);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode != Mode::File)
        return Fail(DAVO_ERR_ORDER);
    *first = Packed(m_firstMs);
    *last = Packed(m_lastMs);
    return Ok();
}

unsigned int Port::ShownTimePacked()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Packed(m_lastShownMs);
}

// When the target is the next frame, decoding simply goes on. Otherwise it starts again from the
// key frame at or before the target, after a flush. Example: key frames at 0 and 25 and target 30
// decode 25 to 30 and present only 30. Runs without m_mutex and takes it only to store the
// position.
bool Port::SeekTo(size_t target)
{
    const auto &frames = m_file->Frames();
    if (frames.empty())
        return true;
    target = std::min(target, frames.size() - 1);
    size_t from = target;
    if (target != m_next) {
        while (from > 0 && !frames[from].key)
            --from;
        m_decoder.Flush();
        m_needKey = true;
    }
    std::string data;
    bool shown = false;
    m_decodeFailed = false;
    for (size_t i = from; i <= target; ++i) {
        bool encrypted = false;
        uint16_t seq = 0;
        if (!m_file->Read(i, &data, &encrypted, &seq)) {
            m_decodeFailed = true;
            break;
        }
        // Only the target's result counts, since only that call presents.
        shown = DecodeUnit(data, encrypted, seq, frames[i].timeMs, frames[i].key, i == target) && i == target;
    }
    std::lock_guard<std::mutex> g(m_mutex);
    m_current = int64_t(target);
    m_next = target + 1;
    // No picture is fine while the decoder only holds it back for reordering.
    return shown || (!m_decodeFailed && m_decoder.HoldsBack());
}

// One turn of the port loop in file mode, entered with m_mutex held. Each branch returns so that
// the loop checks the state again. The order is: closing, a pending seek or step, waiting while
// stopped, end of file and growth, then pacing and decoding.
void Port::RunFile(std::unique_lock<std::mutex> &lock)
{
    // Snapshot of the cut count; a stop or close after this suppresses the callbacks of this turn.
    m_takenCuts = m_cuts;
    if (m_mode != Mode::File) {
        // Closed: let go of the file here, where it is used.
        std::unique_ptr<MediaFile> old = std::move(m_file);
        m_decoderReady = false;
        // Destroying the file and closing the decoder run without the mutex, then the notify wakes
        // CloseFile's wait.
        lock.unlock();
        old.reset();
        m_decoder.Close();
        lock.lock();
        m_cv.notify_all();
        return;
    }
    if (!m_decoderReady && m_decoderParams == nullptr && m_file->Parameters())
        m_decoderParams = m_file->Parameters();
    if (m_pendingSeek >= 0) {
        const size_t target = size_t(m_pendingSeek);
        m_pendingSeek = -1;
        // The ticket is taken before unlocking. A request that arrives during the seek sets
        // m_pendingSeek again and is handled on the next turn.
        const uint64_t ticket = m_fileOpsAsked;
        lock.unlock();
        // Picks up frames appended to a file still being written.
        m_file->Refresh();
        const bool ok = SeekTo(target);
        lock.lock();
        m_seekFailed = !ok;
        m_fileFrames = m_file->Frames().size();
        m_fileOpsDone = ticket;
        m_rebase = true;
        m_cv.notify_all();
        return;
    }
    if (!m_playing || m_paused || m_held) {
        m_cv.wait_for(lock, std::chrono::milliseconds(200));
        return;
    }
    // At the end, frames that arrived meanwhile are picked up. If there are still none, the end is
    // reported once and polled every 100 ms; new frames clear the flag so that a later end is
    // reported again.
    if (m_next >= m_fileFrames) {
        lock.unlock();
        m_file->Refresh();
        const auto &frames = m_file->Frames();
        lock.lock();
        m_fileFrames = frames.size();
        if (!frames.empty()) {
            m_firstMs = frames.front().timeMs;
            m_lastMs = frames.back().timeMs;
        }
        if (m_next >= m_fileFrames) {
            if (!m_endReported) {
                m_endReported = true;
                DavoFileEndCallBack cb = m_endCb;
                void *user = m_endUser;
                // The callback runs inside the gate scope, so CutCallbacks and Shutdown can wait
                // for it to return.
                if (cb && !m_quit && m_takenCuts == m_cuts && m_mode == Mode::File) {
                    streamfmt::CallbackGateScope running(m_gate, lock);
                    cb(m_id, user);
                }
            }
            m_cv.wait_for(lock, std::chrono::milliseconds(100));
            return;
        }
        m_endReported = false;
    }
    // A copy of the entry, since a Refresh may change the frame list.
    const FrameEntry entry = m_file->Frames()[m_next];
    const auto now = Clock::now();
    const int64_t prev =
        m_current >= 0 && size_t(m_current) < m_fileFrames ? m_file->Frames()[size_t(m_current)].timeMs : entry.timeMs;
    // The clock is rebased when asked, when times go backwards, or across a gap of over 2000 ms.
    // Example: the last shown frame at 10000 ms and the next at 13000 ms show at once instead of
    // after 3 seconds.
    if (m_rebase || entry.timeMs < m_baseMs || entry.timeMs - prev > 2000) {
        m_rebase = false;
        m_baseWall = now;
        m_baseMs = entry.timeMs;
    }
    // Example: at speed 2, a frame 1000 ms after the base is due 500 ms after the base wall time.
    const auto due =
        m_baseWall + std::chrono::microseconds(int64_t(double(entry.timeMs - m_baseMs) * 1000.0 / m_speed));
    if (due > now) {
        // A notify ends the wait early; the due time is worked out again on the next turn.
        m_cv.wait_until(lock, due);
        return;
    }
    const size_t index = m_next;
    lock.unlock();
    std::string data;
    bool encrypted = false;
    uint16_t seq = 0;
    // A failed read skips the picture, but the audio still plays and the position still advances.
    if (m_file->Read(index, &data, &encrypted, &seq))
        DecodeUnit(data, encrypted, seq, entry.timeMs, entry.key, true);
    PlayFileAudio(entry.timeMs);
    lock.lock();
    // A seek made during decoding has already set the position, so it is left alone.
    if (m_next == index) {
        m_current = int64_t(index);
        m_next = index + 1;
    }
}

// Runs on the port thread without the mutex, which it takes only to read the speed.
void Port::PlayFileAudio(int64_t timeMs)
{
    const std::vector<int64_t> &times = m_file->AudioTimes();
    if (times.empty())
        return;
    bool normalSpeed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        normalSpeed = m_speed == 1.0;
    }
    // After a jump (seek, step, a gap in the file) the sound goes on from the picture.
    if (m_fileAudioNext > times.size() || (m_fileAudioNext < times.size() && times[m_fileAudioNext] < timeMs - 1000) ||
        (m_fileAudioNext > 0 && times[m_fileAudioNext - 1] > timeMs + 1000))
        m_fileAudioNext = size_t(std::lower_bound(times.begin(), times.end(), timeMs) - times.begin());
    // The sound up to the next picture; faster or slower play is silent.
    constexpr int64_t kAhead = 100;
    // Example: a picture at 5000 ms plays the audio timed up to 5099 ms. At other speeds the
    // frames are still read so that the index keeps pace.
    while (m_fileAudioNext < times.size() && times[m_fileAudioNext] < timeMs + kAhead) {
        std::string data;
        bool encrypted = false;
        uint16_t seq = 0;
        const int64_t at = times[m_fileAudioNext];
        const bool read = m_file->ReadAudio(m_fileAudioNext++, &data, &encrypted, &seq);
        if (normalSpeed && read)
            PlayAudio(data, encrypted, seq, at);
    }
}

} // namespace mavro
