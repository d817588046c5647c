/*
 * Implements one player port: API calls on callers' threads change state under m_mutex and wake a
 * dedicated thread, which parses streamed bytes or reads a file, then decrypts, decodes and
 * presents each picture. Presenting copies the needed state under the lock and runs user callbacks
 * through m_gate, so Stop, CloseStream and Shutdown can wait for running callbacks. Converted
 * pictures are offered to the Presenter for the main window and each fisheye sub-window. m_cuts
 * and m_streamGeneration count stops and restarts, so the thread can drop work taken before one.
 */
#include "Port.h"

#include "Presenter.h"
#include "mavro/PictureFit.h"
#include "streamfmt/TimeSei.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include <pthread.h>

namespace mavro {

Port::Port(int id) : m_id(id), m_gate("Mavro port " + std::to_string(id)), m_soundOut(id)
{
    // The thread's id is kept so OnPortThread can tell a call made from inside one of the port's
    // own callbacks.
    m_thread = std::thread([this]() { Run(); });
    m_threadId = m_thread.get_id();
}

Port::~Port()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) {
        // When the port is destroyed on its own thread, from a callback, the thread cannot join
        // itself and is detached instead.
        if (OnPortThread())
            m_thread.detach();
        else
            m_thread.join();
    }
    DetachWindows();
}

bool Port::KeyMatches(bool encrypted, uint32_t check) const
{
    // Unencrypted data always matches; encrypted data needs a key whose check value equals the
    // header's.
    return !encrypted || (m_cipher.HasKey() && m_cipher.KeyCheck() == check);
}

int Port::SetSecretKey(const char *key, int length)
{
    if (!key || length <= 0)
        return Fail(DAVO_ERR_PARA);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keys longer than 128 bytes are cut to their first 128.
    m_cipher.SetKey(key, size_t(std::min(length, 128)));
    return Ok();
}

int Port::OpenStream(const char *header, int length, int bufferSize)
{
    streamfmt::StreamHeader h;
    if (!header || length < int(streamfmt::kHeaderSize) ||
        !streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(header), size_t(length), &h))
        return Fail(DAVO_ERR_HEADER);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A port playing a file refuses to start streaming.
    if (m_mode == Mode::File)
        return Fail(DAVO_ERR_ORDER);
    if (!KeyMatches(h.encrypted, h.keyCheck))
        return Fail(DAVO_ERR_KEY);
    m_header = h;
    m_keyError = false;
    m_mode = Mode::Stream;
    // The buffer limit is clamped: 1000 becomes 65536, and 100000000 becomes 67108864.
    m_bufferLimit = size_t(std::clamp(bufferSize, 64 * 1024, 64 * 1024 * 1024));
    m_inbox.clear();
    // The generation bump makes the thread reset its parser and wait for a key frame. The decoder
    // is reopened on the next unit, with no parameters.
    ++m_streamGeneration;
    m_decoderReady = false;
    m_decoderParams = nullptr;
    m_cv.notify_all();
    return Ok();
}

int Port::CloseStream()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_mode == Mode::File)
        return Fail(DAVO_ERR_ORDER);
    m_mode = Mode::Idle;
    m_inbox.clear();
    ++m_streamGeneration;
    m_cv.notify_all();
    CutCallbacks(lock, "Davo_CloseStream");
    return Ok();
}

void Port::CutCallbacks(std::unique_lock<std::mutex> &lock, const char *action)
{
    // Raising m_cuts makes Present withhold callbacks from work taken before this point; the gate
    // then waits for callbacks already running.
    ++m_cuts;
    m_gate.WaitOthers(lock, action);
}

int Port::InputData(const char *data, int length)
{
    if (!data || length <= 0)
        return Fail(DAVO_ERR_PARA);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode != Mode::Stream)
        return Fail(DAVO_ERR_ORDER);
    // Input over the limit is refused whole: with a 65536-byte limit and 65000 bytes queued, a
    // 1000-byte call fails and nothing is appended.
    if (m_inbox.size() + size_t(length) > m_bufferLimit)
        return Fail(DAVO_ERR_BUF_OVER);
    m_inbox.append(data, size_t(length));
    m_cv.notify_all();
    return Ok();
}

int Port::SourceBufferRemain()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_inbox.size());
}

int Port::SetDisplayCallBackEx(DavoDisplayCallBackEx cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_displayEx = cb;
    m_displayUser = user;
    return Ok();
}

int Port::SetDisplayCallBack(DavoDisplayCallBack cb)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_display = cb;
    return Ok();
}

int Port::RegisterDrawFun(DavoDrawFun cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawFun = cb;
    m_drawUser = user;
    return Ok();
}

void Port::AttachWindow()
{
    Presenter *presenter = Presenter::Instance();
    DAVO_HWND window;
    std::vector<std::pair<unsigned, DAVO_HWND>> subs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        window = m_window;
        for (auto &f : m_fec)
            if (f.second.window)
                subs.push_back({f.first, f.second.window});
    }
    // State is copied under the lock, and the presenter is called only after the lock is released.
    if (!presenter)
        return;
    const int id = m_id;
    // The paint closures capture the port's id, not the port, and look it up again on each paint.
    if (window)
        presenter->Attach(window, id, [id](QPainter *p, const QSize &size) {
            if (auto port = FindPort(id)) {
                port->DrawOverlays(p, size);
                port->Draw(p);
            }
        });
    for (auto &s : subs) {
        const unsigned sub = s.first;
        presenter->Attach(s.second, id, [id, sub](QPainter *p, const QSize &size) {
            if (auto port = FindPort(id))
                port->DrawFec(sub, p, size);
        });
    }
}

void Port::DetachWindows()
{
    Presenter *presenter = Presenter::Instance();
    if (!presenter)
        return;
    std::vector<DAVO_HWND> windows;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        windows.push_back(m_window);
        for (auto &f : m_fec)
            windows.push_back(f.second.window);
    }
    for (DAVO_HWND w : windows)
        if (w)
            presenter->Detach(w, m_id);
}

void Port::Draw(QPainter *painter)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    DavoDrawFun cb = m_drawFun;
    void *user = m_drawUser;
    // No user drawing while stopped or shutting down.
    if (!cb || m_quit || !m_playing)
        return;
    streamfmt::CallbackGateScope running(m_gate, lock);
    cb(m_id, painter, user);
}

void Port::DrawFec(unsigned int sub, QPainter *painter, const QSize &size)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_fec.find(sub);
    if (it == m_fec.end() || !it->second.cb || m_quit || !m_playing)
        return;
    DavoFecDrawCallBack cb = it->second.cb;
    void *user = it->second.user;
    streamfmt::CallbackGateScope running(m_gate, lock);
    cb(user, sub, 0, painter, unsigned(size.width()), unsigned(size.height()));
}

int Port::Play(DAVO_HWND window)
{
    bool otherWindow;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mode == Mode::Idle)
            return Fail(DAVO_ERR_ORDER);
        // The old window is detached outside the lock, because DetachWindows takes the lock
        // itself.
        otherWindow = window != m_window;
    }
    if (otherWindow)
        DetachWindows();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_window = window;
        m_playing = true;
        // Clearing this makes the next presented picture reach the screen before the display
        // callback.
        m_shownSincePlay = false;
        m_held = false;
        m_speed = 1.0;
        m_rebase = true;
    }
    AttachWindow();
    m_cv.notify_all();
    return Ok();
}

int Port::Stop(const char *action)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_playing = false;
        m_held = false;
        m_paused = false;
        // In stream mode, queued bytes are thrown away, and the generation bump drops any bytes
        // being decoded.
        if (m_mode == Mode::Stream) {
            m_inbox.clear();
            ++m_streamGeneration;
        }
    }
    DetachWindows();
    m_cv.notify_all();
    // Callbacks are cut only after the windows are detached.
    std::unique_lock<std::mutex> lock(m_mutex);
    CutCallbacks(lock, action);
    return Ok();
}

int Port::Pause(bool pause)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode == Mode::Idle)
        return Fail(DAVO_ERR_ORDER);
    m_paused = pause;
    if (!pause)
        m_held = false;
    m_rebase = true;
    m_cv.notify_all();
    return Ok();
}

int Port::Fast()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode == Mode::Idle)
        return Fail(DAVO_ERR_ORDER);
    // Speed doubles from 1 up to 16 in four steps, and Slow halves it down to 1/16; a further step
    // fails.
    if (m_speed >= 16.0)
        return Fail(DAVO_ERR_NOT_SUPPORT);
    m_speed *= 2.0;
    m_rebase = true;
    return Ok();
}

int Port::Slow()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode == Mode::Idle)
        return Fail(DAVO_ERR_ORDER);
    if (m_speed <= 1.0 / 16.0)
        return Fail(DAVO_ERR_NOT_SUPPORT);
    m_speed /= 2.0;
    m_rebase = true;
    return Ok();
}

int Port::Sound(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sound = on;
    return Ok();
}

int Port::SetVolume(unsigned short volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
    return Ok();
}

unsigned short Port::Volume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

int Port::Refresh()
{
    DAVO_HWND window;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        window = m_window;
    }
    if (Presenter *p = Presenter::Instance(); p && window)
        p->Refresh(window);
    return Ok();
}

int Port::PictureSize(int *width, int *height)
{
    if (!width || !height)
        return Fail(DAVO_ERR_PARA);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Before any picture has been decoded, the stream header's size is reported; if the header has
    // none, there is no picture.
    if (m_width <= 0) {
        if (m_mode == Mode::Idle || m_header.width == 0)
            return Fail(DAVO_ERR_NO_PICTURE);
        *width = m_header.width;
        *height = m_header.height;
        return Ok();
    }
    *width = m_width;
    *height = m_height;
    return Ok();
}

int Port::Picture(bool jpeg, unsigned char *buffer, unsigned int size, unsigned int *used)
{
    if (!buffer || !used)
        return Fail(DAVO_ERR_PARA);
    FramePtr copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_last)
            return Fail(DAVO_ERR_NO_PICTURE);
        // A clone is taken under the lock, so encoding runs unlocked while the thread replaces
        // m_last.
        copy.reset(av_frame_clone(m_last.get()));
    }
    if (!copy)
        return Fail(DAVO_ERR_ALLOC);
    std::string out;
    const bool ok = jpeg ? PictureWriter::Jpeg(copy.get(), &out) : PictureWriter::Bmp(copy.get(), &out);
    if (!ok)
        return Fail(DAVO_ERR_DECODE);
    // *used is set only on success, never when the buffer is too small.
    if (out.size() > size)
        return Fail(DAVO_ERR_BUF_SMALL);
    std::memcpy(buffer, out.data(), out.size());
    *used = unsigned(out.size());
    return Ok();
}

int Port::SystemTime(DAVO_SYSTEM_TIME *t)
{
    if (!t)
        return Fail(DAVO_ERR_PARA);
    int64_t ms;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ms = m_lastShownMs;
    }
    // A negative time means no picture has been shown yet.
    if (ms < 0)
        return Fail(DAVO_ERR_NO_PICTURE);
    // Milliseconds are cut to whole seconds and turned into local calendar time.
    const time_t s = time_t(ms / 1000);
    struct tm tm;
    localtime_r(&s, &tm);
    t->nYear = tm.tm_year + 1900;
    t->nMonth = tm.tm_mon + 1;
    t->nDay = tm.tm_mday;
    t->nHour = tm.tm_hour;
    t->nMinute = tm.tm_min;
    t->nSecond = tm.tm_sec;
    return Ok();
}

int Port::SetDisplayRegion(const DAVO_RECT *rect, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!rect || !enable) {
        m_regionOn = false;
        return Ok();
    }
    // The region must be non-empty and start at or after the origin; it is not checked against the
    // picture size here.
    if (rect->right <= rect->left || rect->bottom <= rect->top || rect->left < 0 || rect->top < 0)
        return Fail(DAVO_ERR_PARA);
    m_region = *rect;
    m_regionOn = true;
    return Ok();
}

int Port::FecEnable(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (on && m_mode == Mode::Idle)
        return Fail(DAVO_ERR_ORDER);
    m_fecOn = on;
    return Ok();
}

int Port::FecGetPort(unsigned int *sub)
{
    if (!sub)
        return Fail(DAVO_ERR_PARA);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_fecOn)
        return Fail(DAVO_ERR_ORDER);
    *sub = m_nextSub++;
    // A new sub-port starts default-constructed, with its window and callback taken from that
    // default.
    m_fec[*sub] = Fec();
    return Ok();
}

int Port::FecDelPort(unsigned int sub)
{
    DAVO_HWND window = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_fec.find(sub);
        if (it == m_fec.end())
            return Fail(DAVO_ERR_PARA);
        window = it->second.window;
        m_fec.erase(it);
    }
    // The window is detached after the entry is erased, outside the lock.
    if (Presenter *p = Presenter::Instance(); p && window)
        p->Detach(window, m_id);
    return Ok();
}

int Port::FecSetWnd(unsigned int sub, DAVO_HWND window)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_fec.find(sub);
        if (it == m_fec.end())
            return Fail(DAVO_ERR_PARA);
        it->second.window = window;
    }
    AttachWindow();
    return Ok();
}

int Port::FecSetCallBack(unsigned int sub, DavoFecDrawCallBack cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_fec.find(sub);
    if (it == m_fec.end())
        return Fail(DAVO_ERR_PARA);
    it->second.cb = cb;
    it->second.user = user;
    return Ok();
}

int Port::FecViewParam(unsigned int sub, int key, float *get, const float *set)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_fec.find(sub);
    if (it == m_fec.end() || key < 1 || key > 3)
        return Fail(DAVO_ERR_PARA);
    // The view is indexed by the key itself. The old value is read before any new one is set, so
    // get returns the value as it was before this call.
    float &v = it->second.view[key];
    if (get)
        *get = v;
    if (set)
        v = key == 3 ? std::clamp(*set, 0.1f, 1.0f) : std::clamp(*set, -1.0f, 1.0f);
    return Ok();
}

void Port::Run()
{
    // Named so that profilers and the player benchmark can tell decoding apart.
    pthread_setname_np(pthread_self(), "davo-port");
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        // Stream mode comes first; a file still open keeps RunFile running even after the mode has
        // moved away from File.
        if (m_mode == Mode::Stream)
            RunStream(lock);
        else if (m_mode == Mode::File || m_file)
            RunFile(lock);
        else
            m_cv.wait(lock);
    }
    // Teardown happens on this thread before m_runEnded is set, which is what Shutdown waits for.
    m_file.reset();
    m_decoder.Close();
    m_runEnded = true;
    m_cv.notify_all();
    if (m_keepAlive) {
        // Freed from one of this port's own callbacks: the port goes when its
        // thread ends here.
        std::shared_ptr<Port> self = std::move(m_keepAlive);
        // The thread is detached before the last reference is dropped, so the destructor finds it
        // not joinable. The lock is released first because destroying the port destroys the mutex.
        m_thread.detach();
        lock.unlock();
        self.reset();
    }
}

void Port::Shutdown(std::shared_ptr<Port> self)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_quit = true;
    ++m_cuts;
    m_cv.notify_all();
    if (OnPortThread()) {
        // Freed from one of this port's own callbacks: the port goes when
        // its thread ends, once the callback has returned.
        m_keepAlive = std::move(self);
        return;
    }
    // From another thread: wait for callbacks to leave the gate, then for Run to finish its
    // teardown, then join the thread.
    m_gate.WaitOthers(lock, "Davo_FreePort");
    streamfmt::CallbackGate::WaitReporting(
        m_cv, lock, [this] { return m_runEnded; }, m_gate.Name(), "Davo_FreePort");
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
}

bool Port::DecodeUnit(std::string &payload, bool encrypted, uint16_t sequence, int64_t timeMs, bool key, bool present)
{
    // Pictures that follow no key frame cannot be shown: a stream or file
    // that starts in the middle of a group waits for the next key frame.
    if (m_needKey) {
        if (!key)
            return false;
        m_needKey = false;
    }
    // Decryption is done in place, keyed by time and sequence; with no key set, the unit is
    // dropped with a key error.
    if (encrypted) {
        if (!m_cipher.HasKey()) {
            m_error = DAVO_ERR_KEY;
            return false;
        }
        m_cipher.Apply(timeMs, sequence, reinterpret_cast<uint8_t *>(&payload[0]), payload.size());
    }
    // Overlays are read from the decrypted payload, before it is decoded.
    m_overlays.Update(payload.data(), payload.size());
    // The picture's own time, when it carries one, is the time it shows.
    int64_t pictureMs = timeMs;
    streamfmt::TimeSei::Find(payload.data(), payload.size(), &pictureMs);
    if (!m_decoderReady) {
        m_decoder.SetHardware(m_hardwareEngine);
        // On a failed open, m_decoderReady stays false, so the next unit tries to open the decoder
        // again.
        if (!m_decoder.Open(static_cast<const AVCodecParameters *>(m_decoderParams))) {
            m_error = DAVO_ERR_DECODE;
            m_decodeFailed = true;
            return false;
        }
        m_decoderReady = true;
    }
    std::vector<FramePtr> &frames = m_decoded;
    frames.clear();
    const bool ok =
        m_decoder.Decode(reinterpret_cast<const uint8_t *>(payload.data()), payload.size(), pictureMs, &frames);
    if (!ok) {
        m_error = DAVO_ERR_DECODE;
        m_decodeFailed = true;
    }
    // With present false, frames are recycled without being shown; the return value says whether
    // any frame came out.
    for (FramePtr &f : frames) {
        if (present)
            Present(std::move(f));
        else
            m_decoder.Recycle(std::move(f));
    }
    const bool any = !frames.empty();
    frames.clear();
    return any;
}

void Port::RunStream(std::unique_lock<std::mutex> &lock)
{
    // The wait is bounded to 200 ms, so the state is re-checked at least that often.
    if (!m_playing || m_paused || m_inbox.empty()) {
        m_cv.wait_for(lock, std::chrono::milliseconds(200));
        return;
    }
    // This is the first pass after OpenStream, CloseStream or Stop: the parser is reset and a key
    // frame is awaited.
    if (m_seenGeneration != m_streamGeneration) {
        m_seenGeneration = m_streamGeneration;
        m_parser.Reset();
        m_needKey = true;
    }
    const uint64_t generation = m_streamGeneration;
    // A snapshot of m_cuts; Present compares it with the current count to see whether a cut came
    // after this work was taken.
    m_takenCuts = m_cuts;
    std::string bytes;
    // The whole inbox is taken at once and parsed unlocked, so InputData can keep appending
    // meanwhile.
    bytes.swap(m_inbox);
    lock.unlock();
    m_parser.Push(bytes.data(), bytes.size());
    streamfmt::StreamHeader h;
    streamfmt::StreamPacket p;
    for (;;) {
        const auto item = m_parser.Next(&h, &p);
        if (item == streamfmt::PacketParser::Item::None)
            break;
        if (item == streamfmt::PacketParser::Item::Header) {
            std::lock_guard<std::mutex> g(m_mutex);
            // A header in mid-stream whose key check does not match drops every packet until a
            // matching header arrives.
            m_keyError = !KeyMatches(h.encrypted, h.keyCheck);
            if (m_keyError)
                m_error = DAVO_ERR_KEY;
            m_header = h;
            continue;
        }
        bool skip;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // This is checked per packet, so a stop or a new stream cuts a long batch short after
            // the current packet.
            skip = m_keyError || generation != m_streamGeneration || !m_playing;
        }
        if (skip)
            continue;
        if (p.IsAudio()) {
            PlayAudio(p.payload, p.IsEncrypted(), p.sequence, p.timestampMs);
            continue;
        }
        DecodeUnit(p.payload, p.IsEncrypted(), p.sequence, p.timestampMs, p.IsKey(), true);
    }
    lock.lock();
}

void Port::PlayAudio(std::string &payload, bool encrypted, uint16_t sequence, int64_t timeMs)
{
    bool on;
    unsigned short volume;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Sound plays only when switched on and the port is playing, unpaused and not quitting.
        on = m_sound && m_playing && !m_paused && !m_quit;
        volume = m_volume;
    }
    if (!on) {
        // Sound off: the device goes, and the decoder starts afresh when it is back on.
        m_soundOut.Close();
        m_audioDecoder.Close();
        return;
    }
    if (encrypted) {
        if (!m_cipher.HasKey())
            return;
        m_cipher.Apply(timeMs, sequence, reinterpret_cast<uint8_t *>(&payload[0]), payload.size());
    }
    m_audioSamples.clear();
    int rate = 0;
    if (!m_audioDecoder.Decode(reinterpret_cast<const uint8_t *>(payload.data()), payload.size(), &m_audioSamples,
                               &rate))
        return;
    for (short &s : m_audioSamples)
        s = short(int32_t(s) * int32_t(volume) / 65535);
    m_soundOut.Write(m_audioSamples, rate);
}

void Port::Present(FramePtr picture)
{
    AVFrame *frame = picture.get(); // stays valid as m_last: only this thread replaces it
    const int64_t timeMs = frame->pts;
    DavoDisplayCallBackEx displayEx;
    void *displayUser;
    DavoDisplayCallBack display;
    DAVO_HWND window;
    bool regionOn;
    DAVO_RECT region;
    std::vector<std::pair<unsigned int, Fec>> fec;
    FramePtr old;
    int frameNum;
    int frameRate;
    bool sizeChanged;
    bool firstOfPlay;
    {
        // One locked block takes everything the callbacks and rendering need, so the rest of the
        // method runs unlocked.
        std::unique_lock<std::mutex> lock(m_mutex);
        old = std::move(m_last);
        m_last = std::move(picture);
        sizeChanged = m_width != frame->width || m_height != frame->height;
        m_width = frame->width;
        m_height = frame->height;
        m_lastShownMs = timeMs;
        frameNum = ++m_frameNum;
        // A stop, close or free since this work was taken cuts off its callbacks.
        const bool cut = m_quit || m_takenCuts != m_cuts;
        displayEx = cut ? nullptr : m_displayEx;
        displayUser = m_displayUser;
        display = cut ? nullptr : m_display;
        frameRate = m_header.frameRate;
        if (displayEx || display)
            m_gate.Enter(); // in the same locked block as the check, so a cut waits for it
        window = m_playing ? m_window : 0;
        firstOfPlay = window && !m_shownSincePlay;
        // After the first picture of a play, later pictures take the normal order.
        m_shownSincePlay = m_shownSincePlay || window;
        regionOn = m_regionOn;
        region = m_region;
        if (m_fecOn)
            for (auto &f : m_fec)
                if (f.second.window)
                    fec.push_back(f);
    }
    // The previous picture is recycled after the lock is released.
    m_decoder.Recycle(std::move(old));
    (void)sizeChanged;
    // The first picture of a play goes to the screen before the display
    // callback: what the callback sets off on the GUI thread (the start's
    // reports) then runs after the picture is shown, not before.
    if (firstOfPlay)
        RenderToWindows(frame, window, regionOn, region, fec, true);
    if (displayEx || display) {
        CallDisplay(frame, timeMs, frameNum, frameRate, displayEx, displayUser, display);
        std::lock_guard<std::mutex> lock(m_mutex);
        // The gate is left under the lock, so a waiting cut sees the count fall.
        m_gate.Leave();
    }
    if (!firstOfPlay)
        RenderToWindows(frame, window, regionOn, region, fec, false);
}

void Port::CallDisplay(AVFrame *frame, int64_t timeMs, int frameNum, int frameRate, DavoDisplayCallBackEx displayEx,
                       void *displayUser, DavoDisplayCallBack display)
{
    if (displayEx) {
        DAVO_FRAME_INFO info{};
        info.nPort = m_id;
        info.nType = 3;
        // The stamp keeps the low 31 bits of the millisecond time; the full value goes in
        // llTimeMs.
        info.nStamp = int(timeMs & 0x7fffffff);
        info.nWidth = frame->width;
        info.nHeight = frame->height;
        info.nFrameRate = frameRate;
        info.nFrameNum = frameNum;
        info.pUser = displayUser;
        info.llTimeMs = timeMs;
        displayEx(&info);
    }
    if (display) {
        // The legacy callback gets a packed I420 copy, and only for frames in YUV420P, since
        // PackI420 refuses any other format.
        std::string i420;
        if (PictureWriter::PackI420(frame, &i420))
            display(m_id, i420.data(), int(i420.size()), frame->width, frame->height, int(timeMs & 0x7fffffff), 3,
                    nullptr);
    }
}

bool Port::ResampleToWindow(const AVFrame *frame, int cx, int cy, int cw, int ch, const QSize &source, uchar *bits,
                            int stride, const QSize &window)
{
    const AVPixelFormat format = AVPixelFormat(frame->format);
    const bool planar420 = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    // The crop's origin as the conversion takes it (even, for the chroma rows).
    const int left = cw > 0 && ch > 0 ? cx & ~1 : 0;
    const int top = cw > 0 && ch > 0 ? cy & ~1 : 0;
    // The strip path is used only for 4:2:0 frames whose crop lies inside the frame. Otherwise the
    // whole picture is scaled once into m_small and then enlarged.
    if (planar420 && left >= 0 && top >= 0 && left + source.width() <= frame->width &&
        top + source.height() <= frame->height) {
        const auto convert = [&](int firstRow, int rows, uchar *strip, int stripStride) {
            // Full strips and the shorter last strip use separate scalers, so each keeps the setup
            // for its own row count. For example, 480 rows make 30 strips of 16, while 490 rows
            // end with a 10-row strip.
            FrameScaler &scaler = rows == NearestEnlarger::kStripRows ? m_stripScaler : m_tailScaler;
            return scaler.Scale(frame, left, top + firstRow, source.width(), rows, source.width(), rows, strip,
                                stripStride);
        };
        return m_enlarger.Resample(source, convert, bits, stride, window);
    }
    if (m_small.size() != source)
        m_small = QImage(source, QImage::Format_RGB32);
    if (!m_scaler.Scale(frame, cx, cy, cw, ch, source.width(), source.height(), m_small.bits(),
                        int(m_small.bytesPerLine())))
        return false;
    m_enlarger.Enlarge(m_small, bits, stride, window);
    return true;
}

void Port::RenderToWindows(AVFrame *frame, DAVO_HWND window, bool regionOn, const DAVO_RECT &region,
                           const std::vector<std::pair<unsigned int, Fec>> &fec, bool firstOfPlay)
{
    // The presenter is looked up only if there is a window to show the picture in.
    Presenter *presenter = (window || !fec.empty()) ? Presenter::Instance() : nullptr;
    if (!presenter)
        return;
    auto render = [&](DAVO_HWND target, FrameScaler &scaler, int cx, int cy, int cw, int ch) {
        // Crop sizes are rounded down to even: 101x75 becomes 100x74.
        const QSize source = cw > 0 && ch > 0 ? QSize(cw & ~1, ch & ~1) : QSize(frame->width, frame->height);
        // Converted (and cropped) at the picture's own size, then taken here
        // by nearest pixel to the window's size, so that the painter only
        // copies (a near fit is copied as it is). The pass is redone per
        // picture at the window's current size, so a resize is followed by
        // the next picture. Fisheye views keep their own path.
        const QSize size = source.boundedTo(QSize(PictureFit::kLargestCell, PictureFit::kLargestCell));
        // For the first picture of a play, the window size stays empty, so Choose picks Copy and
        // the picture is converted at its own size.
        const QSize window = &scaler == &m_scaler && !firstOfPlay ? presenter->TargetSize(target) : QSize();
        if (PictureFit::Choose(size, window) == PictureFit::Path::Resample) {
            uchar *bits = nullptr;
            // A pool image is taken per target and size; it is offered to the presenter only if
            // the conversion succeeds.
            QImage image = m_imagePool.Take(target, window, &bits);
            if (ResampleToWindow(frame, cx, cy, cw, ch, size, bits, int(image.bytesPerLine()), window))
                presenter->Offer(target, m_id, image);
            return;
        }
        uchar *bits = nullptr;
        QImage image = m_imagePool.Take(target, size, &bits);
        if (scaler.Scale(frame, cx, cy, cw, ch, size.width(), size.height(), bits, image.bytesPerLine()))
            presenter->Offer(target, m_id, image);
    };
    if (window) {
        if (regionOn)
            render(window, m_scaler, int(region.left), int(region.top), int(region.right - region.left),
                   int(region.bottom - region.top));
        else
            render(window, m_scaler, 0, 0, 0, 0);
    }
    if (!fec.empty()) {
        // The corrected views are taken from the whole picture.
        if (m_fecSource.size() != QSize(frame->width, frame->height))
            m_fecSource = QImage(frame->width, frame->height, QImage::Format_RGB32);
        if (!m_fecScaler.Scale(frame, 0, 0, 0, 0, frame->width, frame->height, m_fecSource.bits(),
                               m_fecSource.bytesPerLine()))
            return;
    }
    for (auto &f : fec) {
        const Fec &view = f.second;
        QSize out = presenter->TargetSize(view.window);
        if (out.isEmpty())
            out = QSize(frame->width, frame->height);
        // Fisheye output falls back to the picture size when the window reports none, and each
        // side is then capped at 1920.
        out = out.boundedTo(QSize(1920, 1920));
        presenter->Offer(view.window, m_id,
                         m_dewarpers[f.first].Render(m_fecSource, view.view[1], view.view[2], view.view[3], out));
    }
    // Dewarpers for sub-views not presented this time are erased, and all of them go when no
    // fisheye view is shown.
    for (auto it = m_dewarpers.begin(); it != m_dewarpers.end();)
        it = std::any_of(fec.begin(), fec.end(), [&](const auto &f) { return f.first == it->first; })
                 ? std::next(it)
                 : m_dewarpers.erase(it);
}

} // namespace mavro
