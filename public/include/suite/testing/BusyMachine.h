// How late a thread that should run at once may run on a busy machine (load
// 60-90 on 8 cores). A test of a promised bound checks the promise plus this,
// never a looser fence: a call that waits a second or two past its promise
// still fails.
#pragma once

#include <chrono>

namespace suite {

constexpr std::chrono::milliseconds kBusyMachineLateness(1500);

} // namespace suite
