// Voice talk commands are ignored during the first seconds after the window
// is made: the page sends a stale stop/start while it loads. Reads the
// monotonic clock (replaceable in tests). Any thread.
#pragma once

#include <cstdint>

class CTalkGate {
public:
    static constexpr uint64_t kQuietMs = 3000;

    // Starts the quiet time now.
    CTalkGate();
    explicit CTalkGate(uint64_t createdMs) : m_createdMs(createdMs) {}

    bool IsOpen() const;
    uint64_t CreatedMs() const { return m_createdMs; }

private:
    uint64_t m_createdMs;
};
