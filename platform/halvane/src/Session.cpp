/*
 * Each session has a worker thread that owns delivery. It runs posted tasks when they are due;
 * otherwise it asks NextBlock for the next stream block and delivers that block through the
 * message or data callback. API calls from other threads change the stream state under m_mutex and
 * wake the worker through m_wake. Live view and playback share one clip-based stream:
 * RestartDelivery resets it, and NextBlock paces pictures against m_base, stamps each one, follows
 * it with queued tone audio and seals it. Every start and stop bumps a generation counter, which
 * lets DeliverData drop blocks built for a stream that has since been replaced.
 */
#include "Session.h"

#include "Faults.h"
#include "TalkDevice.h"
#include "halvane/ChannelTone.h"
#include "halvane/HalvaneSettings.h"
#include "halvane/PtzScene.h"
#include "streamfmt/AudioTrack.h"
#include "streamfmt/StreamHeader.h"
#include "streamfmt/TimeSei.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdio>

namespace halvane {
namespace {

// kFps applies only while no clip is loaded. kGop 15 at 15 fps gives one key frame a second.
constexpr int kClipSeconds = 4;
constexpr int kFps = 15;
constexpr int kGop = 15;
// Numbers sessions in creation order for their ids. The first session gets 1.
std::atomic<unsigned> g_counter{0};

int64_t WallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Floors, so at 15 fps both 1000 ms and 1050 ms give frame 15.
int64_t FrameAt(int64_t ms, int fps)
{
    return int64_t(std::floor(double(ms) * fps / 1000.0));
}
// Ceils, so a frame's time maps back to the same frame. At 15 fps, frame 1 gives ceil(66.67) = 67
// ms, and FrameAt(67) = floor(1.005) = 1.
int64_t MsOfFrame(int64_t frame, int fps)
{
    return int64_t(std::ceil(double(frame) * 1000.0 / fps));
}

// For example, serial "X", channel 3, level 1, 640x360 and fisheye give "X CH03 L1 640X360
// FISHEYE". On PTZ channels the view suffix is appended, so each view yields its own label for
// TestClip::Get.
std::string ClipLabel(const ChannelInfo &ch, const QualityLevel &level, const ptz::View &view)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s CH%02d L%d %dX%d%s%s", ch.serial.c_str(), ch.channelNo, level.videoLevel,
                  level.width, level.height, ch.fisheye ? " FISHEYE" : "", ch.overlay ? " OVERLAY" : "");
    return ch.ptz ? buf + ptz::ClipSuffix(view) : buf;
}

} // namespace

std::shared_ptr<Session> Session::Create(TesmarMsgCallBack callback, void *user)
{
    std::shared_ptr<Session> s(new Session());
    char buf[48];
    // The id is "hlv-", then the counter as 8 hex digits, then 4 hex digits taken from the
    // object's address shifted right by 4.
    std::snprintf(buf, sizeof buf, "hlv-%08x-%04x", unsigned(g_counter.fetch_add(1) + 1),
                  unsigned(reinterpret_cast<uintptr_t>(s.get()) >> 4) & 0xffff);
    // The terminating NUL is copied too, so Handle and Id can hand out m_id.data() as a C string.
    s->m_id.assign(buf, buf + std::strlen(buf) + 1);
    s->m_msgCb = callback;
    s->m_msgUser = user;
    s->m_msgGate.SetName(std::string("Halvane session ") + buf);
    s->m_dataGate.SetName(std::string("Halvane session ") + buf);
    // The thread holds its own shared_ptr, which keeps the session alive while Run executes even
    // after every caller has dropped theirs.
    std::shared_ptr<Session> self = s;
    s->m_thread = std::thread([self]() { self->Run(); });
    s->m_threadId = s->m_thread.get_id();
    Register(s);
    return s;
}

Session::~Session()
{
    if (m_thread.joinable())
        m_thread.detach();
}

void Session::SetDataCallback(TesmarDataCallBack callback, void *user)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waiting happens only when a callback was already set and the new pair differs. Setting the
    // first callback, or the same pair again, never waits.
    const bool detaching = m_dataCb && (callback != m_dataCb || user != m_dataUser);
    m_dataCb = callback;
    m_dataUser = user;
    if (detaching)
        m_dataGate.WaitOthers(lock, "Tesmar_SetDataCallBack");
}

void Session::SetConfig(int key, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config[key] = value;
    // Cached so that IsDownload and StartPlayback avoid a map lookup. Only the value 1 turns
    // download on.
    if (key == TESMAR_SESSION_DOWNLOAD)
        m_downloadConfig = value == 1;
}

int Session::Config(int key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_config.find(key);
    return it == m_config.end() ? -1 : it->second;
}

bool Session::IsDownload() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_downloadConfig;
}

void Session::Close()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Setting m_closing makes PostTask drop new tasks and ends Run's loop. Clearing the callbacks
    // and tasks first means nothing new gets delivered.
    m_closing = true;
    m_msgCb = nullptr;
    m_dataCb = nullptr;
    m_tasks.clear();
    m_kind = Kind::None;
    m_wake.notify_all();
    // A thread cannot join itself, so a call from a callback leaves the worker to end on its own.
    if (OnWorker())
        return; // from a callback: the worker ends once it has returned
    m_msgGate.WaitOthers(lock, "Tesmar_FreeSession");
    m_dataGate.WaitOthers(lock, "Tesmar_FreeSession");
    lock.unlock();
    // No callback runs any more; the worker sees m_closing and ends.
    if (m_thread.joinable())
        m_thread.join();
}

// Picks the level whose videoLevel matches, the last match winning; an unknown level falls back to
// the first level. m_level, m_view and m_clip change only on success, so a failed load leaves the
// playing stream as it was.
bool Session::LoadClip(int level, std::string *error)
{
    const QualityLevel *q = nullptr;
    for (const QualityLevel &l : m_channel.levels)
        if (l.videoLevel == level)
            q = &l;
    if (!q)
        q = &m_channel.levels.front();
    // Live view shows where the camera points; recordings keep the home view.
    const ptz::View view =
        m_kind == Kind::Live && m_channel.ptz ? ptz::CurrentView(m_channel.serial, m_channel.channelNo) : ptz::View();
    auto clip =
        TestClip::Get(ClipLabel(m_channel, *q, view), q->width, q->height, q->frameRate, kGop, kClipSeconds, error);
    if (!clip)
        return false;
    m_level = q->videoLevel;
    m_view = view;
    m_clip = std::move(clip);
    return true;
}

int Session::StartLive(const ChannelInfo &channel)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_channel = channel;
    std::string error;
    const Kind before = m_kind;
    // m_kind is set before LoadClip because LoadClip chooses the view from it. It is restored on
    // failure, so a failed start does not end the previous play.
    m_kind = Kind::Live;
    if (!LoadClip(CurrentVideoLevel(channel), &error)) {
        m_kind = before;
        return HALVANE_ERR_ENCODER;
    }
    // The live and playback flags are independent; Stop closes each one by its own kind.
    m_liveOpen = true;
    m_frame = 0;
    m_speed = 1.0;
    m_download = false;
    RestartDelivery();
    return 0;
}

int Session::StartPlayback(const ChannelInfo &channel, const std::vector<RecordSegment> &segments, bool download)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty range is refused before any state changes.
    if (segments.empty())
        return HALVANE_ERR_NO_RECORDING;
    m_channel = channel;
    std::string error;
    const Kind before = m_kind;
    m_kind = Kind::Playback;
    if (!LoadClip(CurrentVideoLevel(channel), &error)) {
        m_kind = before;
        return HALVANE_ERR_ENCODER;
    }
    m_playbackOpen = true;
    m_segments = segments;
    m_segment = 0;
    const int fps = m_clip->fps, gop = m_clip->gop;
    const int64_t f = FrameAt(int64_t(segments.front().start) * 1000, fps);
    // The double modulo keeps the remainder non-negative. At fps 25, gop 15 and start 1 s, f = 25
    // becomes 15; f = -7 becomes -15.
    m_frame = f - ((f % gop) + gop) % gop; // start on the key frame at or before the asked time
    // Download pacing applies when the caller asks for it, when the session is configured for it,
    // or when the whole process downloads.
    m_download = download || m_downloadConfig || IsDownloadProcess();
    RestartDelivery();
    return 0;
}

void Session::RestartDelivery()
{
    // Blocks already built for the old stream now carry a stale generation, and DeliverData drops
    // them.
    ++m_generation;
    m_brokenKind = Kind::None;
    // Each restart builds a new cipher from the channel's validateCode. An unencrypted channel
    // gets a keyless cipher.
    m_cipher = m_channel.encrypted ? streamfmt::PayloadCipher(m_channel.validateCode) : streamfmt::PayloadCipher();
    m_paused = false;
    // The start message and then the header come before any picture.
    m_startDue = m_headerDue = true;
    m_lastTs = -1;
    m_clockStartMs = -1;
    m_audioDue.clear();
    m_audioNextMs = -1;
    // A tone is fetched only when it is missing or has the wrong frequency. On failure the error
    // is logged and the stream plays silently.
    if (m_channel.sound && (!m_tone || m_tone->hz != ChannelToneHz(m_channel.channelNo))) {
        std::string error;
        m_tone = ToneTracks::Get(ChannelToneHz(m_channel.channelNo), kTonePeak, &error);
        if (!m_tone)
            std::fprintf(stderr, "halvane: channel %s/%d plays without sound: %s\n", m_channel.serial.c_str(),
                         m_channel.channelNo, error.c_str());
    } else if (!m_channel.sound) {
        m_tone.reset();
    }
    // The base is pushed forward by the injected latency, and NextBlock holds every block back
    // until then.
    m_base = Clock::now() + std::chrono::milliseconds(faults::LatencyMs());
    m_sentSinceBase = 0;
    m_wake.notify_all();
}

int Session::Stop(int kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Any kind other than 1 is treated as playback.
    bool &open = kind == 1 ? m_liveOpen : m_playbackOpen;
    if (!open)
        return HALVANE_ERR_NOT_PLAYING;
    open = false;
    // The stream stops only when the closed kind is the one streaming. Closing live while playback
    // runs only clears the live flag.
    if ((kind == 1 && m_kind == Kind::Live) || (kind == 2 && m_kind == Kind::Playback))
        m_kind = Kind::None;
    ++m_generation;
    // The stop message is delivered on the worker thread, never inside the caller's call.
    m_tasks.push_back({Clock::now(), [this]() { DeliverMessage(TESMAR_MSG_PLAY_STOP, 0, ""); }});
    m_wake.notify_all();
    return 0;
}

int Session::Pause(bool pause)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playbackOpen || m_kind != Kind::Playback)
        return HALVANE_ERR_NOT_PLAYING;
    // Only a real change rebases. Pacing then restarts from now, so pictures held back by a pause
    // do not follow in a burst.
    if (m_paused != pause) {
        m_paused = pause;
        Rebase();
        m_wake.notify_all();
    }
    return 0;
}

int Session::SetSpeed(double speed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playbackOpen || m_kind != Kind::Playback)
        return HALVANE_ERR_NOT_PLAYING;
    // Stored as given; Interval treats a speed of zero or less as 1.
    m_speed = speed;
    Rebase();
    m_wake.notify_all();
    return 0;
}

bool Session::LastTimestamp(int64_t *ms) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lastTs < 0)
        return false;
    *ms = m_lastTs;
    return true;
}

void Session::ReadWorker(uint64_t *streamSteps, bool *idle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *streamSteps = m_streamSteps;
    *idle = m_waiting && m_tasks.empty() && m_kind == Kind::None;
}

bool Session::HasRange() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playbackOpen;
}

void Session::PostMessage(int type, int code, const std::string &info, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PostTask(delayMs, [this, type, code, info]() { DeliverMessage(type, code, info); });
}

// Keeps m_tasks sorted by due time. A task due at the same time as existing ones goes after them,
// so equal times run first in, first out.
void Session::PostTask(int delayMs, std::function<void()> run)
{
    if (m_closing)
        return;
    Task t{Clock::now() + std::chrono::milliseconds(delayMs), std::move(run)};
    auto it = m_tasks.begin();
    while (it != m_tasks.end() && it->due <= t.due)
        ++it;
    m_tasks.insert(it, std::move(t));
    m_wake.notify_all();
}

bool Session::Talking() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_talking;
}

void Session::SetTalking(bool on, const ChannelInfo *channel, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_talking = on;
    // Every call bumps the talk generation, so a tick chain from an earlier talk ends at its next
    // tick.
    const uint64_t talk = ++m_talkGeneration;
    if (!on || !channel)
        return;
    double hz = 0;
    int peak = 0;
    faults::TalkSource(&hz, &peak);
    std::string error;
    // If no track can be had, the talk stays marked on but no ticks are posted.
    m_talkTrack = ToneTracks::Get(hz, peak, &error);
    if (!m_talkTrack) {
        std::fprintf(stderr, "halvane: talk without sound: %s\n", error.c_str());
        return;
    }
    m_talkSerial = channel->serial;
    m_talkChannel = channel->channelNo;
    m_talkFrame = 0;
    const auto mode = m_config.find(TESMAR_SESSION_TALK_MODE);
    // The talk mode is -1 when the session never set it.
    TalkDevice::Begin(m_talkSerial, m_talkChannel, mode == m_config.end() ? -1 : mode->second);
    PostTask(delayMs, [this, talk]() { TalkTick(talk); });
}

void Session::TalkTick(uint64_t talk)
{
    std::string frame, serial;
    int channelNo = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (talk != m_talkGeneration || !m_talking || !m_talkTrack || m_talkTrack->frames.empty())
            return;
        // The modulo loops the track endlessly.
        frame = m_talkTrack->frames[m_talkFrame++ % m_talkTrack->frames.size()];
        serial = m_talkSerial;
        channelNo = m_talkChannel;
        // The next tick is posted before sending, so the cadence holds at kAudioFrameMs. Receive
        // is called outside the lock.
        PostTask(streamfmt::kAudioFrameMs, [this, talk]() { TalkTick(talk); });
    }
    TalkDevice::Receive(serial, channelNo, frame);
}

bool Session::SoundOn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_soundOn;
}

void Session::SetSound(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_soundOn = on;
}

unsigned short Session::Volume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

void Session::SetVolume(unsigned short volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
}

void Session::Rebase()
{
    m_base = Clock::now();
    m_sentSinceBase = 0;
    m_clockStartMs = -1; // pictures were lost: the stream's clock takes up wall time again
}

// For example, a clock started at wall time 10000 ms at 15 fps stamps 10000, 10067 and 10133 for
// the first three pictures.
int64_t Session::LiveStamp()
{
    // A picture is stamped when it is captured, not when it is sent, so a
    // burst after a short hold-up keeps its spacing.
    const double frameMs = 1000.0 / (m_clip ? m_clip->fps : kFps);
    if (m_clockStartMs >= 0 && frameMs != m_clockFrameMs) {
        // A new frame rate: go on from where the old one ends.
        m_clockStartMs += std::llround(m_clockFrameMs * double(m_clockFrames));
        m_clockFrames = 0;
    }
    m_clockFrameMs = frameMs;
    if (m_clockStartMs < 0) {
        m_clockStartMs = WallMs();
        // A restarted clock never goes back to or below the last stamp, so stamps keep rising.
        if (m_lastTs >= 0)
            m_clockStartMs = std::max(m_clockStartMs, m_lastTs + 1);
        m_clockFrames = 0;
    }
    return m_clockStartMs + std::llround(frameMs * double(m_clockFrames++));
}

double Session::Interval() const
{
    const double frameMs = 1000.0 / (m_clip ? m_clip->fps : kFps);
    if (m_kind == Kind::Live)
        return frameMs;
    if (m_download) {
        const double pace = DownloadPace();
        return pace <= 0 ? 0.0 : frameMs / pace;
    }
    return frameMs / (m_speed > 0 ? m_speed : 1.0);
}

void Session::DeliverMessage(int type, int code, const std::string &info)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The callback and user pointer are copied under the lock, so the pair called is the one set
    // at that moment.
    TesmarMsgCallBack cb = m_msgCb;
    void *user = m_msgUser;
    if (m_closing || !cb)
        return;
    streamfmt::CallbackGateScope running(m_msgGate, lock);
    cb(m_id.data(), type, code, info.c_str(), user);
}

void Session::DeliverData(int type, const std::string &block, uint64_t generation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    TesmarDataCallBack cb = m_dataCb;
    void *user = m_dataUser;
    // A stop or restart that came while the block was made ends its stream:
    // nothing of it reaches the caller after that call returned.
    if (m_closing || !cb || generation != m_generation)
        return;
    streamfmt::CallbackGateScope running(m_dataGate, lock);
    cb(type, block.data(), int(block.size()), user);
}

// Checks run in a fixed order: nothing playing, latency, pause, injected fault, start message,
// header, queued audio, pacing, and finally a picture. The type codes are 0 for start, -1 for a
// break, -2 for the end of the range, -3 for the archive timeout, and otherwise the data type.
bool Session::NextBlock(std::unique_lock<std::mutex> &lock, int *type, std::string *block, Clock::time_point *wake)
{
    if (m_kind == Kind::None || !m_clip)
        return false;
    const auto now = Clock::now();
    if (now < m_base) {
        *wake = m_base;
        return false;
    }
    if (m_paused) {
        *wake = now + std::chrono::milliseconds(200);
        return false;
    }
    // Counts only the steps that get past the latency and pause checks; ReadWorker reports this
    // count.
    ++m_streamSteps;
    const faults::StreamFault fault = faults::StreamFaultFor(m_channel.serial, m_channel.channelNo);
    if (fault == faults::StreamFault::Break) {
        // The broken kind is kept for recovery, and the stream stops.
        m_brokenKind = m_kind;
        m_kind = Kind::None;
        *type = -1;
        return true;
    }
    if (fault == faults::StreamFault::Stall) {
        // The first stalled step records when the stall began.
        if (!m_stalled) {
            m_stallSince = now;
            m_stallReported = false;
        }
        m_stalled = true;
        // A playback that delivers nothing for a while is reported once (28).
        if (m_kind == Kind::Playback && !m_stallReported &&
            now - m_stallSince >= std::chrono::milliseconds(faults::ArchiveTimeoutMs())) {
            m_stallReported = true;
            *type = -3;
            return true;
        }
        *wake = now + std::chrono::milliseconds(50);
        return false;
    }
    if (m_stalled) {
        m_stalled = false;
        // Rebasing after a stall keeps the held-back pictures from being sent in a burst.
        Rebase();
    }
    if (m_startDue) {
        m_startDue = false;
        *type = 0; // start message
        return true;
    }
    if (m_headerDue) {
        m_headerDue = false;
        streamfmt::StreamHeader h;
        h.width = uint16_t(m_clip->width);
        h.height = uint16_t(m_clip->height);
        h.frameRate = uint16_t(m_clip->fps);
        h.gop = uint16_t(m_clip->gop);
        h.encrypted = m_cipher.HasKey();
        h.keyCheck = m_cipher.KeyCheck();
        h.audio = m_tone != nullptr;
        *type = TESMAR_DATA_HEADER;
        *block = h.ToBytes();
        return true;
    }
    // Sound due with the last picture goes out right after it.
    if (!m_audioDue.empty()) {
        streamfmt::StreamPacket a = std::move(m_audioDue.front());
        m_audioDue.pop_front();
        *type = TESMAR_DATA_STREAM;
        *block = Seal(a);
        return true;
    }
    const double interval = Interval();
    if (interval > 0) {
        // The due time of the next picture is the base plus interval × pictures sent. With 66.67
        // ms and 30 pictures sent, that is 2000 ms after the base.
        const auto due = m_base + std::chrono::microseconds(int64_t(interval * 1000.0 * double(m_sentSinceBase)));
        if (due > now) {
            *wake = due;
            return false;
        }
        // A picture more than a second late rebases the clock instead of catching up in a burst.
        if (now - due > std::chrono::seconds(1))
            Rebase();
    }
    const int fps = m_clip->fps;
    const int64_t n = int64_t(m_clip->frames.size());
    streamfmt::StreamPacket p;
    if (m_kind == Kind::Live) {
        // A new quality level takes effect at the next key frame.
        if (m_frame % m_clip->gop == 0 && CurrentVideoLevel(m_channel) != m_level) {
            std::string error;
            if (LoadClip(CurrentVideoLevel(m_channel), &error)) {
                m_frame = 0;
                m_headerDue = true;
                // Re-entering sends the new header first, because m_headerDue is true again.
                return NextBlock(lock, type, block, wake);
            }
        }
        // The camera turned: its new view from this key frame on, same size and timeline.
        if (m_channel.ptz && m_frame % m_clip->gop == 0 &&
            ptz::CurrentView(m_channel.serial, m_channel.channelNo) != m_view) {
            std::string error;
            // The level stays the same and m_frame is kept. On failure the old clip stays.
            LoadClip(m_level, &error);
        }
        // Live view loops through the clip's frames.
        const ClipFrame &cf = m_clip->frames[size_t(m_frame % n)];
        p.timestampMs = LiveStamp();
        p.frameType = cf.key ? streamfmt::kFrameKey : streamfmt::kFrameInter;
        p.payload = cf.accessUnit;
        ++m_frame;
    } else {
        const RecordSegment &seg = m_segments[m_segment];
        int64_t ts = MsOfFrame(m_frame, fps);
        // Past the segment's end, playback moves to the next segment's key frame at or before its
        // start. max keeps the frame index from going backwards when segments overlap.
        if (ts >= int64_t(seg.end) * 1000) {
            if (++m_segment >= m_segments.size()) {
                m_kind = Kind::None;
                *type = -2; // end of the range
                return true;
            }
            const int64_t f = FrameAt(int64_t(m_segments[m_segment].start) * 1000, fps);
            m_frame = std::max(m_frame, f - ((f % m_clip->gop) + m_clip->gop) % m_clip->gop);
            ts = MsOfFrame(m_frame, fps);
        }
        // The double modulo maps negative frame indices into the clip as well.
        const ClipFrame &cf = m_clip->frames[size_t(((m_frame % n) + n) % n)];
        p.timestampMs = ts;
        p.frameType = cf.key ? streamfmt::kFrameKey : streamfmt::kFrameInter;
        p.payload = cf.accessUnit;
        ++m_frame;
    }
    // The picture carries its own time, whatever clip it was cut from.
    p.payload = streamfmt::TimeSei::Insert(p.payload, p.timestampMs);
    // Queues the audio that sounds during this picture's frame time.
    QueueAudio(p.timestampMs, 1000.0 / fps);
    m_lastTs = p.timestampMs;
    ++m_sentSinceBase;
    *type = TESMAR_DATA_STREAM;
    *block = Seal(p);
    return true;
}

std::string Session::Seal(streamfmt::StreamPacket &p)
{
    // The sequence is a uint16_t and wraps after 65535.
    p.sequence = m_sequence++;
    if (m_cipher.HasKey()) {
        p.flags |= streamfmt::kFlagEncrypted;
        m_cipher.Apply(&p);
    }
    return p.Serialize();
}

void Session::QueueAudio(int64_t pictureMs, double frameMs)
{
    if (!m_tone || m_tone->frames.empty())
        return;
    // A talk in the answering mode to this very channel: the device speaks back.
    std::shared_ptr<const ToneTrack> track = m_tone;
    const auto mode = m_config.find(TESMAR_SESSION_TALK_MODE);
    if (m_talking && mode != m_config.end() && mode->second == 1 && m_talkSerial == m_channel.serial &&
        m_talkChannel == m_channel.channelNo) {
        std::string error;
        if (auto answer = ToneTracks::Get(kTalkAnswerHz, kTonePeak, &error))
            track = answer;
    }
    // A jump of the pictures (seek, new clock) starts the sound afresh with them.
    if (m_audioNextMs < 0 || pictureMs + 1000 < m_audioNextMs || pictureMs > m_audioNextMs + 1000)
        m_audioNextMs = pictureMs;
    const int64_t until = pictureMs + std::llround(frameMs);
    const int64_t loop = int64_t(track->frames.size());
    while (m_audioNextMs < until) {
        streamfmt::StreamPacket a;
        a.timestampMs = m_audioNextMs;
        a.frameType = streamfmt::kFrameAudio;
        // The frame is chosen by time, so a given timestamp always picks the same tone frame. The
        // double modulo covers negative times.
        a.payload = track->frames[size_t(((m_audioNextMs / streamfmt::kAudioFrameMs) % loop + loop) % loop)];
        m_audioDue.push_back(std::move(a));
        m_audioNextMs += streamfmt::kAudioFrameMs;
    }
}

// Due tasks come before stream blocks. The worker sleeps at most one second, or until the next
// task or stream wake, unless an API call notifies it sooner.
void Session::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_closing) {
        const auto now = Clock::now();
        if (!m_tasks.empty() && m_tasks.front().due <= now) {
            Task t = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            t.run();
            lock.lock();
            continue;
        }
        Clock::time_point wake = now + std::chrono::seconds(1);
        if (!m_tasks.empty())
            wake = std::min(wake, m_tasks.front().due);
        int type = 0;
        std::string block;
        Clock::time_point streamWake = wake;
        // The generation is captured before the block is built, so DeliverData can drop it if a
        // stop or restart comes in meanwhile.
        const uint64_t generation = m_generation;
        if (NextBlock(lock, &type, &block, &streamWake)) {
            // Callbacks run with the mutex released, so API calls from inside them can take it.
            lock.unlock();
            if (type == 0)
                DeliverMessage(TESMAR_MSG_PLAY_START, 0, "");
            else if (type == -1) {
                DeliverMessage(TESMAR_MSG_PLAY_EXCEPTION, HALVANE_ERR_STREAM_BROKEN, "");
                // Recovery starts only after the exception message has been delivered.
                OnBreak();
            } else if (type == -3)
                DeliverMessage(TESMAR_MSG_PLAY_ARCHIVE_EXCEPTION, HALVANE_ERR_STREAM_BROKEN, "");
            else if (type == -2)
                DeliverMessage(TESMAR_MSG_PLAY_ARCHIVE_END, 0, "");
            else
                DeliverData(type, block, generation);
            lock.lock();
            continue;
        }
        wake = std::min(wake, streamWake);
        m_waiting = true;
        m_wake.wait_until(lock, wake);
        m_waiting = false;
    }
}

} // namespace halvane
