// A short sound played once (a chime when a download finishes) through the
// player's sound output: the system's device when there is one, the test
// capture when it is on (MavroFaults.h, port kSoundEffectPort), silence
// otherwise. Sounds queue up and play one after another on the effect's own
// thread; the destructor drops what has not played and waits for that thread.
// Thread contract: Play from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace mavro {

// The capture key of effects (ports of the player are 0 and up).
constexpr int kSoundEffectPort = -1;

class SoundEffect {
public:
    SoundEffect();
    ~SoundEffect();
    SoundEffect(const SoundEffect &) = delete;
    SoundEffect &operator=(const SoundEffect &) = delete;

    // 16-bit mono samples at `rate` Hz.
    void Play(std::vector<short> samples, int rate);

    // A soft two-tone chime, for when there is no sound file.
    static std::vector<short> Chime(int rate);

private:
    struct Sound {
        std::vector<short> samples;
        int rate = 0;
    };
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Sound> m_queue; // guarded by m_mutex
    bool m_stop = false;       // guarded by m_mutex
    std::thread m_thread;
};

} // namespace mavro
