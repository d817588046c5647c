#!/usr/bin/env bash
# Runs the main job from a build folder (see run.sh): installs the video
# program and its host into an application folder as an installation would,
# answers the first-start question in its "Vorla.ini", and runs the demo
# script there.
#
#   scripts/main-job.sh [--check] [--all] BUILD [draxel-host arguments]
#
# The application folder is BUILD/app (its programs in bin/), the run's files
# go to BUILD/run; MAIN_JOB_DIR=DIR puts both in DIR instead. --all installs
# every component (the build must hold every program) and then also checks
# that the download program starts from the installed folder.
#
# Standard output shows the host's JSON lines and one line with the result;
# the programs' log goes to run/programs.log (and their log files to
# run/logs/). Without a display the script starts an X server (Xvfb, its
# output in run/xvfb.log) for the demo and the download program and ends it
# when it ends, and the host window's picture with the four live windows is
# saved to run/screenshot.png. The exit status is the host's (0 when the demo
# ran through); --check also fails when the JSON lines report an error or the
# screenshot is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CHECK=0
COMPONENT=(--component video)
while [ $# -gt 0 ]; do
  case "$1" in
    --check) CHECK=1; shift ;;
    --all) COMPONENT=(); shift ;;
    *) break ;;
  esac
done
BUILD="$(cd "$1" && pwd)"
shift

OUT="${MAIN_JOB_DIR:-$BUILD}"
APP="$OUT/app"
RUN="$OUT/run"
rm -rf "$APP" "$RUN"
mkdir -p "$RUN/logs"
cmake --install "$BUILD" --prefix "$APP" "${COMPONENT[@]}" >/dev/null
# The user's answer to the first-start question "sound on by default?"; a
# real first start (no key) still asks it.
printf '[Ability]\r\nopenSound=1\r\n' >"$APP/bin/Vorla.ini"

LOG="$RUN/programs.log"

# The X server of this run, when the caller has no display. Not xvfb-run:
# the server signals its parent after every reset (when its last client
# leaves), and a signal that meets xvfb-run's clean-up turns a command's
# non-zero status (the download program's time-out) into a failed removal
# of xvfb-run's own folder. The server picks a free display itself
# (-displayfd), so parallel runs do not race for one.
XDIR=""
XPID=""
stop_x() {
  if [ -n "$XPID" ]; then
    kill "$XPID" 2>/dev/null || true
    wait "$XPID" 2>/dev/null || true
    XPID=""
  fi
  if [ -n "$XDIR" ]; then
    rm -rf "$XDIR"
    XDIR=""
  fi
  # With the X server goes the programs' runtime folder of this run (below).
  if [ -n "${OWN_RUNTIME:-}" ]; then
    rm -rf "$OWN_RUNTIME"
    OWN_RUNTIME=""
  fi
}
start_x() {
  XDIR="$RUN/xserver"
  mkdir -m 700 "$XDIR"
  local cookie number=""
  cookie=$(mcookie)
  # The server takes every cookie of its file, whatever display it names;
  # the clients look up the display it picks.
  touch "$XDIR/auth"
  xauth -q -f "$XDIR/auth" add :0 . "$cookie"
  mkfifo "$XDIR/display"
  Xvfb -displayfd 3 -nolisten tcp -auth "$XDIR/auth" -screen 0 1600x1000x24 \
    3>"$XDIR/display" >"$RUN/xvfb.log" 2>&1 &
  XPID=$!
  # The server writes its display number once it takes connections, and
  # closes the pipe unwritten when it fails to start.
  read -r -t 60 number <"$XDIR/display" || true
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "run: FAILED: the X server did not start (run/xvfb.log):" >&2
    tail -n 20 "$RUN/xvfb.log" >&2 || true
    exit 1
  fi
  xauth -q -f "$XDIR/auth" add ":$number" . "$cookie"
  export DISPLAY=":$number" XAUTHORITY="$XDIR/auth"
}
trap stop_x EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

SHOT=""
if [ -z "${DISPLAY:-}" ]; then
  start_x
  SHOT="$RUN/screenshot.png"
fi
# The demo script as installed (the README runs it from there).
CMD=("$APP/bin/draxel-host" --script "$APP/bin/demo.script")
if [ -n "$SHOT" ]; then
  CMD+=(--screenshot "$SHOT")
fi

EVENTS="$RUN/events.jsonl"
export TRESSIC_LOG_DIR="$RUN/logs"
# Without a runtime folder of the caller's, the programs get a private one of
# this run, removed at its end (Qt would leave runtime-$USER in TMPDIR); short,
# since the programs' sockets go below it.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  OWN_RUNTIME=$(mktemp -d "${TMPDIR:-/tmp}/vorla-run.XXXXXX")
  export XDG_RUNTIME_DIR="$OWN_RUNTIME"
fi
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
if [ "$STATUS" = 0 ] && [ ${#COMPONENT[@]} = 0 ]; then
  # The download program stays up from the installed folder until it is
  # ended (timeout's 124); anything else is a failed start.
  set +e
  (cd "$RUN" && timeout 5 "$APP/bin/Downloader" >>"$LOG" 2>&1)
  DL=$?
  set -e
  if [ "$DL" = 124 ]; then
    echo "run: the installed Downloader started"
  else
    echo "run: FAILED: the installed Downloader ended with $DL"
    STATUS=1
  fi
fi
if [ "$STATUS" != 0 ]; then
  echo "run: last lines of the log:" >&2
  tail -n 20 "$LOG" >&2 || true
fi
exit "$STATUS"
