// One SDK session: its callbacks, its stream and its own worker thread, on
// which every callback of the session runs.
#pragma once

#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "halvane/PtzScene.h"
#include "TestClip.h"
#include "ToneTrack.h"
#include "streamfmt/CallbackGate.h"
#include "streamfmt/PayloadCipher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvane {

class Session : public std::enable_shared_from_this<Session> {
public:
    using Clock = std::chrono::steady_clock;

    static std::shared_ptr<Session> Create(TesmarMsgCallBack callback, void *user);
    ~Session();

    char *Handle() { return m_id.data(); }
    const char *Id() const { return m_id.data(); }

    // Detaching waits until the detached callback has returned (not from
    // inside it).
    void SetDataCallback(TesmarDataCallBack callback, void *user);
    void SetConfig(int key, int value);
    // Value of a configuration key, or -1 when it was never set.
    int Config(int key) const;
    bool IsDownload() const;
    // Stops every callback: none runs once this returns, however long the
    // running one takes; from inside a callback, the session ends once it
    // has returned.
    void Close();

    int StartLive(const ChannelInfo &channel);
    int StartPlayback(const ChannelInfo &channel, const std::vector<RecordSegment> &segments, bool download);
    // kind: 1 live, 2 playback. Answers a negative code when no such play runs.
    int Stop(int kind);
    int Pause(bool pause);
    int SetSpeed(double speed);
    bool LastTimestamp(int64_t *ms) const;
    // The clip and the index of its picture shown last; false while nothing plays.
    bool CurrentPicture(std::shared_ptr<const Clip> *clip, int64_t *index) const;

    // Delivers a message on the worker after delayMs.
    void PostMessage(int type, int code, const std::string &info, int delayMs);
    bool Talking() const;
    // Switching off ends the talk's sound; on, the sound to the channel's
    // device starts after delayMs and runs until the talk ends.
    void SetTalking(bool on, const ChannelInfo *channel = nullptr, int delayMs = 0);
    // The session's own sound switch and volume (Tesmar_OpenSound, Tesmar_SetVolume).
    bool SoundOn() const;
    void SetSound(bool on);
    unsigned short Volume() const;
    void SetVolume(unsigned short volume);
    bool HasRange() const;
    // What the worker has done, for tests (faults::SessionWorker).
    void ReadWorker(uint64_t *streamSteps, bool *idle) const;

private:
    enum class Kind { None, Live, Playback };
    struct Task {
        Clock::time_point due;
        std::function<void()> run;
    };

    Session() = default;
    void Run();
    // Produces the next block to deliver, under the lock; false when none is due.
    bool NextBlock(std::unique_lock<std::mutex> &lock, int *type, std::string *block, Clock::time_point *wake);
    void DeliverData(int type, const std::string &block, uint64_t generation);
    void DeliverMessage(int type, int code, const std::string &info);
    bool OnWorker() const { return std::this_thread::get_id() == m_threadId; }
    bool LoadClip(int level, std::string *error);
    // A fresh stream for the open channel: header first, after the injected latency. Under the lock.
    void RestartDelivery();
    double Interval() const; // ms between frames at the current pace
    void Rebase();
    // Capture time of the next live picture on the stream's own clock. Under the lock.
    int64_t LiveStamp();
    // Queues the audio frames that sound while the picture at pictureMs shows. Under the lock.
    void QueueAudio(int64_t pictureMs, double frameMs);
    // Numbers, encrypts and writes out a packet. Under the lock.
    std::string Seal(streamfmt::StreamPacket &p);

    std::vector<char> m_id;
    TesmarMsgCallBack m_msgCb = nullptr;
    void *m_msgUser = nullptr;
    TesmarDataCallBack m_dataCb = nullptr;
    void *m_dataUser = nullptr;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::thread::id m_threadId;
    bool m_closing = false;
    bool m_waiting = false; // the worker waits for its next wake
    uint64_t m_streamSteps = 0;
    streamfmt::CallbackGate m_msgGate;
    streamfmt::CallbackGate m_dataGate;
    std::deque<Task> m_tasks;
    bool m_downloadConfig = false;
    std::map<int, int> m_config;
    bool m_talking = false;
    // Talk sound: the source's frames go to the device every 128 ms.
    void TalkTick(uint64_t talk);
    void PostTask(int delayMs, std::function<void()> run); // under the lock
    uint64_t m_talkGeneration = 0;
    std::string m_talkSerial;
    int m_talkChannel = 0;
    size_t m_talkFrame = 0;
    std::shared_ptr<const ToneTrack> m_talkTrack;
    bool m_soundOn = false;
    unsigned short m_volume = 0xFFFF;

    // Stream state.
    Kind m_kind = Kind::None;
    bool m_liveOpen = false;
    bool m_playbackOpen = false;
    uint64_t m_generation = 0;
    ChannelInfo m_channel;
    int m_level = 0;
    std::shared_ptr<const Clip> m_clip;
    ptz::View m_view; // the view m_clip shows (PTZ channels)
    bool m_headerDue = false;
    bool m_startDue = false;
    streamfmt::PayloadCipher m_cipher;
    int64_t m_frame = 0; // live: frames sent; playback: absolute frame index
    uint16_t m_sequence = 0;
    // Audio of a channel with sound: its tone, the frames due after the
    // last picture and the time of the next frame (-1: from the next picture).
    std::shared_ptr<const ToneTrack> m_tone;
    std::deque<streamfmt::StreamPacket> m_audioDue;
    int64_t m_audioNextMs = -1;
    std::vector<RecordSegment> m_segments;
    size_t m_segment = 0;
    double m_speed = 1.0;
    bool m_download = false;
    bool m_paused = false;
    bool m_stalled = false;
    Clock::time_point m_base;
    int64_t m_sentSinceBase = 0;
    int64_t m_lastTs = -1;
    // Live stamps: frame index x frame interval from the clock's start (-1: start at the next picture).
    int64_t m_clockStartMs = -1;
    int64_t m_clockFrames = 0;
    double m_clockFrameMs = 0;

    // Recovery of a broken stream and the playback timeout (SessionRecovery.cpp).
public:
    static void Register(const std::shared_ptr<Session> &session);
    // Sessions with a live view or playback of the channel (channelNo -1: any of the device).
    static std::vector<std::shared_ptr<Session>> RunningOn(const std::string &serial, int channelNo);
    bool Plays(const std::string &serial, int channelNo) const;

private:
    // After a break: tries to take the stream up again once the recovery delay has passed.
    void OnBreak();
    void TryRecover(uint64_t generation);
    Kind m_brokenKind = Kind::None;
    Clock::time_point m_stallSince;
    bool m_stallReported = false;
};

} // namespace halvane
