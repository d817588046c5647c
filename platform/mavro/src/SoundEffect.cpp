#include "mavro/SoundEffect.h"

#include "SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace mavro {
namespace {

// The device takes about 300 ms ahead and drops what does not fit: feed it in
// slices at the pace it plays them.
constexpr int kSliceMs = 50;

} // namespace

SoundEffect::SoundEffect() : m_thread([this] { Run(); }) {}

SoundEffect::~SoundEffect()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void SoundEffect::Play(std::vector<short> samples, int rate)
{
    if (samples.empty() || rate <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({std::move(samples), rate});
    }
    m_wake.notify_all();
}

std::vector<short> SoundEffect::Chime(int rate)
{
    // Two falling tones of 180 ms each, faded in and out so they do not click.
    const double tones[] = {880.0, 660.0};
    const int each = rate * 180 / 1000;
    const int fade = rate * 10 / 1000;
    std::vector<short> out;
    out.reserve(size_t(each) * 2);
    for (double hz : tones) {
        for (int i = 0; i < each; ++i) {
            double gain = 1.0;
            if (i < fade)
                gain = double(i) / fade;
            else if (i > each - fade)
                gain = double(each - i) / fade;
            const double v = 0.35 * gain * std::sin(2.0 * M_PI * hz * i / rate);
            out.push_back(static_cast<short>(v * 32767.0));
        }
    }
    return out;
}

void SoundEffect::Run()
{
    SoundOutput output(kSoundEffectPort);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Sound sound = std::move(m_queue.front());
        m_queue.pop_front();
        const size_t slice = size_t(std::max(1, sound.rate * kSliceMs / 1000));
        auto next = std::chrono::steady_clock::now();
        for (size_t at = 0; at < sound.samples.size() && !m_stop; at += slice) {
            lock.unlock();
            const auto end = sound.samples.begin() + long(std::min(sound.samples.size(), at + slice));
            output.Write(std::vector<short>(sound.samples.begin() + long(at), end), sound.rate);
            lock.lock();
            next += std::chrono::milliseconds(kSliceMs);
            // Woken early only to stop.
            m_wake.wait_until(lock, next, [this] { return m_stop; });
        }
        // Lets go of the device between sounds, for other programs.
        lock.unlock();
        output.Close();
        lock.lock();
    }
}

} // namespace mavro
