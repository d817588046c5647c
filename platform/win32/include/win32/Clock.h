// Monotonic millisecond clock. Used wherever the original program read
// clock() or GetTickCount as wall time (clock() is CPU time on Linux).
#pragma once

#include <cstdint>
#include <functional>

namespace win32 {

// Milliseconds since an unspecified start; never goes backwards.
uint64_t GetTickCount64();
// The 32-bit form, wrapping after about 49.7 days like the original.
uint32_t GetTickCount();

// Tests replace the clock; an empty function restores the real one.
void SetTickSourceForTest(std::function<uint64_t()> source);

} // namespace win32
