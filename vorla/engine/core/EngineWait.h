// The one fixed wait of the play engine (loop pauses, re-fetch delays, the
// wait before a snapshot is masked). Tests replace it, so nothing in a test
// sleeps for real.
#pragma once

#include <functional>

namespace engine {

// Waits about ms milliseconds (through the test replacement when one is set).
void Wait(int ms);
// An empty function restores the real wait.
void SetWaitForTest(std::function<void(int)> wait);

} // namespace engine
