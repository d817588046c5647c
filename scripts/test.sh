#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
#   scripts/test.sh [ctest arguments]
#   scripts/test.sh --sanitize [ctest arguments]
#       builds with address and undefined-behaviour sanitizers into
#       build-sanitize/ and runs every test there
#   scripts/test.sh --sanitize-labelled [ctest arguments]
#       the same sanitizer build, limited to the tests registered with
#       SANITIZE (label "sanitize") and what they need
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MODE=plain
case "${1:-}" in
  --sanitize) MODE=all; shift ;;
  --sanitize-labelled) MODE=labelled; shift ;;
esac
if [ "$MODE" = plain ]; then
  BUILD="${BUILD_DIR:-$ROOT/build}"
else
  BUILD="${SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
fi
bash "$ROOT/scripts/setup.sh"
# One run at a time in a build: a second one would rebuild under the first
# and empty the homes of its tests. This run owns the build until it ends;
# the suite's fixture (ctest alone takes the build the same way) sees it as
# this run's.
RUN_LOCK=(python3 "$ROOT/cmake/testhome/test_run.py")
if [ -x /usr/bin/python3 ]; then RUN_LOCK[0]=/usr/bin/python3; fi
"${RUN_LOCK[@]}" take "$BUILD" $$ || exit 1
export SUITE_TEST_RUN_OWNER=$$
trap '"${RUN_LOCK[@]}" release "$BUILD" $$' EXIT
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
JOBS="${JOBS:-$(nproc)}"
ARGS=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_BUILD_TESTS=ON)
# WERROR=1: a compiler warning in our own code fails the build (CI sets it).
if [ "${WERROR:-0}" = 1 ]; then ARGS+=(-DSUITE_WERROR=ON); else ARGS+=(-DSUITE_WERROR=OFF); fi
if [ "$MODE" != plain ]; then ARGS+=(-DSUITE_SANITIZE=address,undefined); fi
# Configuring without the tests must keep working (configure only: seconds).
cmake -S "$ROOT" -B "$BUILD-notests" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_BUILD_TESTS=OFF >/dev/null
cmake -S "$ROOT" -B "$BUILD" "${ARGS[@]}" >/dev/null
# Every test has a home of its own below the build; the suite runs with an
# empty stand-in for the caller's home, which must still be empty after it.
GUARD="$BUILD/home-guard"
rm -rf "$GUARD"
mkdir -p "$GUARD"
home_untouched() {
  local written
  written=$(cd "$GUARD" && find . -mindepth 1 | head -n 20)
  if [ -n "$written" ]; then
    echo "test: the suite wrote into the user's home folder (stand-in $GUARD):" >&2
    echo "$written" >&2
    return 1
  fi
}
# The build and the suite take a temporary folder of this run, inside the
# caller's (which other processes may share): it must be empty after them.
# Configured before, so the paths the build keeps name the caller's folder.
RUN_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vorla-tmp.XXXXXX")
# Passable, not readable, by others: the tests that run a peer as another
# user (as root) open folders of their own in it to that user.
chmod 0711 "$RUN_TMP"
trap 'rm -rf "$RUN_TMP"; "${RUN_LOCK[@]}" release "$BUILD" $$' EXIT
tmp_untouched() {
  local left
  left=$(cd "$RUN_TMP" && find . -mindepth 1 | head -n 20)
  if [ -n "$left" ]; then
    echo "test: the build or the suite left files in the temporary folder (stand-in $RUN_TMP):" >&2
    echo "$left" >&2
    return 1
  fi
}
STATUS=0
# What ctest printed, for the summary of what did not run.
CTEST_OUT="$BUILD/Testing/test-sh-ctest.txt"
mkdir -p "$BUILD/Testing"
rm -f "$BUILD/Testing/Temporary/LastTest.log"
if [ "$MODE" = labelled ]; then
  # Each test's target is the program of the build that its command runs
  # (a test may run a filtered part of another test's program).
  mapfile -t TARGETS < <(cd "$BUILD" && ctest -N -V -L sanitize 2>&1 |
    grep -E "Test command:|Could not find executable" |
    grep -oE "$BUILD/bin/[A-Za-z0-9_.+-]+" | sed "s#^$BUILD/bin/##" | sort -u)
  TMPDIR="$RUN_TMP" cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"
  cd "$BUILD"
  HOME="$GUARD" TMPDIR="$RUN_TMP" ctest --output-on-failure -j "$JOBS" -L sanitize "$@" 2>&1 | tee "$CTEST_OUT" ||
    STATUS=$?
else
  TMPDIR="$RUN_TMP" cmake --build "$BUILD" -j "$JOBS"
  cd "$BUILD"
  HOME="$GUARD" TMPDIR="$RUN_TMP" ctest --output-on-failure -j "$JOBS" "$@" 2>&1 | tee "$CTEST_OUT" || STATUS=$?
fi
# A green run names what it did not run: skipped cases with their reasons
# (a case that needs root, run as a normal user) and tests ctest left out.
# ctest's LastTest.log holds the output of the tests that passed too; a run
# whose summary may miss a skipped case (a test's output is not in the log,
# or a program counted more skipped cases than were named) fails.
"${RUN_LOCK[0]}" "$ROOT/scripts/test-summary.py" "$BUILD/Testing/Temporary/LastTest.log" "$CTEST_OUT" || STATUS=1
# The seed of a longer run of the random play-window sequences, which ctest
# keeps only in the log when the test passes.
if [ -n "${SUITE_PLAY_MODEL_SEEDS:-}" ]; then
  grep -h '^random play-window sequences: ' "$BUILD/Testing/Temporary/LastTest.log" || true
fi
home_untouched || STATUS=1
tmp_untouched || STATUS=1
exit "$STATUS"
