// Cores the engine benchmarks measure: CPU seconds per wall second while the
// event loop runs for one measuring window.
#pragma once

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"

#include <chrono>

namespace bench {

// cpu counts the threads measured: the whole process unless told.
inline double MeasureCores(double seconds, double (*cpu)() = ProcessCpu)
{
    const double cpu0 = cpu();
    const auto t0 = std::chrono::steady_clock::now();
    Pump(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return (cpu() - cpu0) / wall;
}

} // namespace bench
