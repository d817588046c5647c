/*
 * Plays 16-bit, one-channel samples through ALSA, which is loaded from libasound at run time. Each
 * SoundOutput opens the "default" device on its first Write, reopens it when the rate changes, and
 * after a failed open or setup drops sound until Close. A process-wide capture switch, under one
 * mutex, sends every port's writes into per-port buffers instead; TakeCaptured and CapturedRate
 * read those buffers back.
 */
#include "SoundOutput.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace mavro {
namespace {

// The few ALSA calls used, resolved from libasound at run time.
extern "C" void QuietAlsa(const char *, int, const char *, int, const char *, ...) {}

struct Alsa {
    using ErrorHandler = void (*)(const char *, int, const char *, int, const char *, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    using Open = int (*)(void **, const char *, int, int);
    using SetParams = int (*)(void *, int, int, unsigned, unsigned, int, unsigned);
    using WriteI = long (*)(void *, const void *, unsigned long);
    using Recover = int (*)(void *, int, int);
    using Close = int (*)(void *);
    Open open = nullptr;
    SetParams setParams = nullptr;
    WriteI writei = nullptr;
    Recover recover = nullptr;
    Close close = nullptr;

    // Resolved once, even when several threads call it first. The result is null when the library
    // or any of the five calls is missing, and Write then drops all sound.
    static const Alsa *Get()
    {
        static const Alsa *alsa = [] {
            void *lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
            if (!lib)
                return static_cast<const Alsa *>(nullptr);
            auto *a = new Alsa;
            a->open = reinterpret_cast<Open>(dlsym(lib, "snd_pcm_open"));
            a->setParams = reinterpret_cast<SetParams>(dlsym(lib, "snd_pcm_set_params"));
            a->writei = reinterpret_cast<WriteI>(dlsym(lib, "snd_pcm_writei"));
            a->recover = reinterpret_cast<Recover>(dlsym(lib, "snd_pcm_recover"));
            a->close = reinterpret_cast<Close>(dlsym(lib, "snd_pcm_close"));
            if (!a->open || !a->setParams || !a->writei || !a->recover || !a->close) {
                delete a;
                return static_cast<const Alsa *>(nullptr);
            }
            // A machine without a sound card is no error worth a line on stderr.
            if (auto quiet = reinterpret_cast<SetErrorHandler>(dlsym(lib, "snd_lib_error_set_handler")))
                quiet(&QuietAlsa);
            return static_cast<const Alsa *>(a);
        }();
        return alsa;
    }
};

// ALSA values: playback stream, non-blocking open, S16_LE, interleaved access.
constexpr int kPlayback = 0;
constexpr int kNonBlock = 1;
constexpr int kFormatS16 = 2;
constexpr int kAccessInterleaved = 3;
// 300 ms of sound the device may hold ahead of playback; writes beyond that fail as full.
constexpr unsigned kLatencyUs = 300000;

struct Capture {
    std::vector<short> samples;
    int rate = 0;
};
// Guards the capture switch and buffers, which every SoundOutput on any thread shares.
std::mutex g_captureMutex;
bool g_capture = false;
// Samples are appended across writes per port; rate is that of the last write.
std::map<int, Capture> g_captured;

} // namespace

struct SoundOutput::Device {
    void *pcm = nullptr;
    int rate = 0;
};

SoundOutput::SoundOutput(int port) : m_port(port) {}

SoundOutput::~SoundOutput()
{
    Close();
}

void SoundOutput::Write(const std::vector<short> &samples, int rate)
{
    if (samples.empty() || rate <= 0)
        return;
    {
        // Checked before ALSA, so capturing works with no sound device and opens none.
        std::lock_guard<std::mutex> lock(g_captureMutex);
        if (g_capture) {
            Capture &c = g_captured[m_port];
            c.samples.insert(c.samples.end(), samples.begin(), samples.end());
            c.rate = rate;
            return;
        }
    }
    const Alsa *alsa = Alsa::Get();
    if (!alsa)
        return;
    // A device is set up for one rate. For example, 44100 Hz then 22050 Hz closes it here and
    // reopens it below at 22050.
    if (m_device && m_device->rate != rate)
        Close();
    // After a failure, later writes return here without retrying, until Close clears the flag.
    if (!m_device && !m_deviceFailed) {
        auto d = std::make_unique<Device>();
        d->rate = rate;
        if (alsa->open(&d->pcm, "default", kPlayback, kNonBlock) < 0) {
            m_deviceFailed = true; // no sound device: the sound is dropped quietly
            return;
        }
        if (alsa->setParams(d->pcm, kFormatS16, kAccessInterleaved, 1, unsigned(rate), 1, kLatencyUs) < 0) {
            alsa->close(d->pcm);
            m_deviceFailed = true;
            std::fprintf(stderr, "mavro: port %d: the sound device refuses %d Hz mono\n", m_port, rate);
            return;
        }
        m_device = std::move(d);
    }
    if (!m_device)
        return;
    // Counts frames; with one channel that equals the sample count. Other negative codes go to
    // recover with its silent flag set.
    long n = alsa->writei(m_device->pcm, samples.data(), samples.size());
    if (n < 0 && n != -11 /* EAGAIN: full, drop */)
        alsa->recover(m_device->pcm, int(n), 1);
}

void SoundOutput::Close()
{
    if (m_device) {
        if (const Alsa *alsa = Alsa::Get())
            alsa->close(m_device->pcm);
        m_device.reset();
    }
    // Clearing the flag lets the next Write try the device again.
    m_deviceFailed = false;
}

void SoundOutput::SetCapture(bool on)
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    g_capture = on;
    // Both on and off discard earlier captures, so each capture starts empty.
    g_captured.clear();
}

std::vector<short> SoundOutput::TakeCaptured(int port)
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    auto it = g_captured.find(port);
    if (it == g_captured.end())
        return {};
    std::vector<short> out;
    // The swap empties the samples but keeps the entry and its rate, so CapturedRate still
    // answers.
    out.swap(it->second.samples);
    return out;
}

int SoundOutput::CapturedRate(int port)
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    auto it = g_captured.find(port);
    return it == g_captured.end() ? 0 : it->second.rate;
}

} // namespace mavro
