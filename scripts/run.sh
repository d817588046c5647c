#!/usr/bin/env bash
# Installs what is missing, builds what the main job needs and runs it: the
# test host drives the video program through the demo script, from an
# application folder prepared as an installation would be.
#
#   scripts/run.sh [--check] [draxel-host arguments]
#
# Builds into build-run/ (BUILD_DIR), without the tests, with JOBS jobs
# (default: every core); a BUILD_DIR that is already configured keeps its
# options (CI points it at the test build, whose objects are built); installs the video program, its host and their files
# into build-run/app/ with a "Vorla.ini" that answers the first-start sound
# question. Without a display it runs under Xvfb and saves a screenshot.
# --check (for CI) prints the same and fails when the demo fails or when the
# video program's window is not inside the host's (scripts/main-job.sh).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CHECK=()
if [ "${1:-}" = --check ]; then
  CHECK=(--check)
  shift
fi
bash "$ROOT/scripts/setup.sh"
BUILD="${BUILD_DIR:-$ROOT/build-run}"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
echo "run: building the video program and its host into $BUILD"
if [ -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" >/dev/null
else
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target draxel-host Vorla Ferrow Tollan Draxel suite_errconfig
exec bash "$ROOT/scripts/main-job.sh" "${CHECK[@]}" "$BUILD" "$@"
