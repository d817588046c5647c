// The main of the engine's live benchmarks: no GL, offscreen unless a
// platform is asked for, a throw-away application folder, then `setup` and the
// benchmarks.
#pragma once

#include "qtstart/QtStart.h"
#include "win32/Process.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>

namespace bench {

inline int RunLiveBenchmarks(int argc, char **argv, const std::function<void()> &setup = {})
{
    qtstart::WithoutGl();
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir appDir;
    win32::SetAppDirForTest(appDir.path().toStdString());
    if (setup)
        setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
