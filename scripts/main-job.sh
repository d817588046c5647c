#!/usr/bin/env bash
# Runs the main job from a build folder (see run.sh): installs the video
# program and its host into BUILD/app as an installation would, answers the
# first-start question in its "Vorla.ini", and runs the demo script there.
#
#   scripts/main-job.sh [--check] BUILD [draxel-host arguments]
#
# Standard output shows the host's JSON lines and one line with the result;
# the programs' log goes to BUILD/run/programs.log (and their log files to
# BUILD/run/logs/). Without a display the run is under Xvfb and the host
# window's picture with the four live windows is saved to
# BUILD/run/screenshot.png. The exit status is the host's (0 when the demo ran
# through); --check also fails when the JSON lines report an error or the
# screenshot is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CHECK=0
if [ "${1:-}" = --check ]; then
  CHECK=1
  shift
fi
BUILD="$(cd "$1" && pwd)"
shift

APP="$BUILD/app"
RUN="$BUILD/run"
rm -rf "$APP" "$RUN"
mkdir -p "$RUN/logs"
cmake --install "$BUILD" --prefix "$APP" --component video >/dev/null
# The user's answer to the first-start question "sound on by default?"; a
# real first start (no key) still asks it.
printf '[Ability]\r\nopenSound=1\r\n' >"$APP/bin/Vorla.ini"

CMD=("$APP/bin/draxel-host" --script "$ROOT/tools/draxel-host/demo.script")
SHOT=""
if [ -z "${DISPLAY:-}" ]; then
  SHOT="$RUN/screenshot.png"
  CMD=(xvfb-run -a -s "-screen 0 1600x1000x24" "${CMD[@]}" --screenshot "$SHOT")
fi

LOG="$RUN/programs.log"
EVENTS="$RUN/events.jsonl"
export TRESSIC_LOG_DIR="$RUN/logs"
export TRESSIC_CONSOLE="${TRESSIC_CONSOLE:-info}"
set +e
(cd "$RUN" && "${CMD[@]}" "$@" 2>"$LOG") | tee "$EVENTS"
STATUS=${PIPESTATUS[0]}
set -e

LINES=$(grep -c . "$EVENTS" || true)
EVENT_COUNT=$(grep -c '"eventName"' "$EVENTS" || true)
ERRORS=$(grep -c '"host":"error"' "$EVENTS" || true)
SHOT_OK=1
if [ -n "$SHOT" ] && [ ! -s "$SHOT" ]; then SHOT_OK=0; fi
if [ "$STATUS" = 0 ] && { [ "$CHECK" = 0 ] || { [ "$ERRORS" = 0 ] && [ "$SHOT_OK" = 1 ]; }; }; then
  RESULT="passed"
else
  RESULT="FAILED (exit $STATUS)"
  [ "$STATUS" != 0 ] || STATUS=1
fi
SUMMARY="run: $RESULT: $LINES JSON lines, $EVENT_COUNT events from the video program, $ERRORS errors; log $LOG"
if [ -n "$SHOT" ]; then
  if [ -s "$SHOT" ]; then
    SUMMARY="$SUMMARY; screenshot $SHOT"
  else
    SUMMARY="$SUMMARY; no screenshot"
  fi
fi
echo "$SUMMARY"
if [ "$STATUS" != 0 ]; then
  echo "run: last lines of the log:" >&2
  tail -n 20 "$LOG" >&2 || true
fi
exit "$STATUS"
