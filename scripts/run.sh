#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job of the suite as far
# as it stands: the host program driving the video program when both exist,
# else the widget toolkit's gallery. Without a display it runs under Xvfb and
# saves a screenshot.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}"
exec bash "$ROOT/scripts/main-job.sh" "$BUILD/bin" "$@"
