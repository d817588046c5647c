// Where a port's decoded sound goes: the system's sound output when there is
// one (ALSA, loaded at run time, so the player needs neither the library nor
// a sound card), or the capture that the test-only interface switches on
// (MavroFaults.h) in its place. Without either the sound is dropped.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace mavro {

class SoundOutput {
public:
    explicit SoundOutput(int port);
    ~SoundOutput();
    SoundOutput(const SoundOutput &) = delete;
    SoundOutput &operator=(const SoundOutput &) = delete;

    // 16-bit mono samples at rate; never blocks (what the device cannot take is dropped).
    void Write(const std::vector<short> &samples, int rate);
    // Lets go of the system device (sound off, stop, free).
    void Close();

    // Test-only capture (MavroFaults.h).
    static void SetCapture(bool on);
    static std::vector<short> TakeCaptured(int port);
    static int CapturedRate(int port);

private:
    struct Device;
    const int m_port;
    std::unique_ptr<Device> m_device;
    bool m_deviceFailed = false; // tried and failed since the last Close
};

} // namespace mavro
