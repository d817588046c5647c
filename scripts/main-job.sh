#!/usr/bin/env bash
# Runs the main job from a build folder (see run.sh): installs the video
# program and its host into an application folder as an installation would,
# answers the first-start question in its "Vorla.ini", and runs the demo
# script there.
#
#   scripts/main-job.sh [--check] [--all] [--window-manager] [--runs N] [--quiet]
#                       BUILD [draxel-host arguments]
#
# The application folder is BUILD/app (its programs in bin/), the run's files
# go to BUILD/run; MAIN_JOB_DIR=DIR puts both in DIR instead. --all installs
# every component (the build must hold every program) and then also checks
# that the download program starts from the installed folder.
#
# Standard output shows the host's JSON lines (not with --quiet) and one line
# with the result; the programs' log goes to run/programs.log (and their log
# files to run/logs/). Without a display the script starts an X server (Xvfb,
# its output in run/xvfb.log) for the demo and the download program and ends
# it when it ends, and the host window's picture with the four live windows is
# saved to run/screenshot.png. The exit status is the host's (0 when the demo
# ran through); --check also takes the screenshot on a display of the
# caller's, and fails when the JSON lines report an error, when the
# screenshot is missing, or when the video program is not inside the host:
# after the screenshot the host runs scripts/check-embedding.py, which reads
# the X server's window tree (the program's main window a descendant of the
# host's window, and viewable) and the picture (the grid, not the host
# control's own background).
#
# --window-manager starts the X server in any case and runs a reparenting
# window manager (openbox) on it, as a desktop has. --runs N runs the demo N
# times in a row from the same installation (each run's files in
# run/run-<i>/) and fails when any run fails.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CHECK=0
COMPONENT=(--component video)
WM=0
RUNS=1
QUIET=0
while [ $# -gt 0 ]; do
  case "$1" in
    --check) CHECK=1; shift ;;
    --all) COMPONENT=(); shift ;;
    --window-manager) WM=1; shift ;;
    --runs)
      if ! [[ "${2:-}" =~ ^[1-9][0-9]*$ ]]; then
        echo "run: --runs needs a number of runs above 0" >&2
        exit 2
      fi
      RUNS=$2; shift 2 ;;
    --quiet) QUIET=1; shift ;;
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
WMPID=""
stop_x() {
  if [ -n "$WMPID" ]; then
    kill "$WMPID" 2>/dev/null || true
    wait "$WMPID" 2>/dev/null || true
    WMPID=""
  fi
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
# A reparenting window manager on that server, as on a desktop; its own
# files stay in the run's folder. The programs start once it manages the
# screen (it names its check window on the root window).
start_wm() {
  if ! command -v openbox >/dev/null; then
    echo "run: FAILED: --window-manager needs openbox (bash scripts/setup.sh installs it)" >&2
    exit 1
  fi
  mkdir -p "$RUN/openbox"
  XDG_CONFIG_HOME="$RUN/openbox" XDG_CACHE_HOME="$RUN/openbox" XDG_DATA_HOME="$RUN/openbox" \
    openbox --sm-disable >"$RUN/openbox.log" 2>&1 &
  WMPID=$!
  local tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$WMPID" 2>/dev/null; then
      echo "run: FAILED: the window manager did not start (run/openbox.log):" >&2
      tail -n 20 "$RUN/openbox.log" >&2 || true
      exit 1
    fi
    sleep 0.1
  done
}
trap stop_x EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

OWN_X=0
if [ -z "${DISPLAY:-}" ] || [ "$WM" = 1 ]; then
  start_x
  OWN_X=1
  if [ "$WM" = 1 ]; then start_wm; fi
fi

export TRESSIC_LOG_DIR="$RUN/logs"
# Without a runtime folder of the caller's, the programs get a private one of
# this run, removed at its end (Qt would leave runtime-$USER in TMPDIR); short,
# since the programs' sockets go below it.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  OWN_RUNTIME=$(mktemp -d "${TMPDIR:-/tmp}/vorla-run.XXXXXX")
  export XDG_RUNTIME_DIR="$OWN_RUNTIME"
fi
export TRESSIC_CONSOLE="${TRESSIC_CONSOLE:-info}"

# One run of the demo script as installed (the README runs it from there),
# its files in $1; sets STATUS and prints its result line.
run_demo() {
  local dir="$1" shot=""
  shift
  mkdir -p "$dir"
  LOG="$dir/programs.log"
  EVENTS="$dir/events.jsonl"
  # Each step of the demo has a bound of its own (the initialisation 15 s,
  # four pictures 20 s, the check after the screenshot 75 s, the pauses
  # 4 s); the run's bound takes them all in. A --timeout of the caller's wins.
  local cmd=("$APP/bin/draxel-host" --script "$APP/bin/demo.script" --timeout 150000)
  if [ "$OWN_X" = 1 ] || [ "$CHECK" = 1 ]; then
    shot="$dir/screenshot.png"
    cmd+=(--screenshot "$shot")
  fi
  if [ "$CHECK" = 1 ]; then
    cmd+=(--after-screenshot "python3 $(printf '%q' "$ROOT/scripts/check-embedding.py")")
  fi
  set +e
  if [ "$QUIET" = 1 ]; then
    (cd "$dir" && "${cmd[@]}" "$@" >"$EVENTS" 2>"$LOG")
    STATUS=$?
  else
    (cd "$dir" && "${cmd[@]}" "$@" 2>"$LOG") | tee "$EVENTS"
    STATUS=${PIPESTATUS[0]}
  fi
  set -e

  local lines event_count errors checked shot_ok=1 result summary saved_shot
  lines=$(grep -c . "$EVENTS" || true)
  event_count=$(grep -c '"eventName"' "$EVENTS" || true)
  errors=$(grep -c '"host":"error"' "$EVENTS" || true)
  checked=$(grep -c '"host":"check".*"passed":true' "$EVENTS" || true)
  if [ -n "$shot" ] && [ ! -s "$shot" ]; then shot_ok=0; fi
  if [ "$STATUS" = 0 ] && { [ "$CHECK" = 0 ] || { [ "$errors" = 0 ] && [ "$shot_ok" = 1 ] && [ "$checked" -gt 0 ]; }; }; then
    result="passed"
  elif [ "$STATUS" != 0 ]; then
    result="FAILED (exit $STATUS)"
  else
    result="FAILED"
    STATUS=1
  fi
  summary="run: $result: $lines JSON lines, $event_count events from the video program, $errors errors"
  if [ "$CHECK" = 1 ]; then
    if [ "$checked" -gt 0 ]; then
      summary="$summary, the program inside the host"
    else
      summary="$summary, the program NOT seen inside the host"
    fi
  fi
  summary="$summary; log $LOG"
  # The host's quit line names the file its screenshot went to, also one of
  # the caller's --screenshot.
  saved_shot=$(grep '"host":"quit"' "$EVENTS" | grep -o '"screenshot":"[^"]*"' | cut -d'"' -f4 || true)
  if [ -n "$saved_shot" ]; then
    summary="$summary; screenshot $saved_shot"
  elif [ -n "$shot" ]; then
    summary="$summary; no screenshot"
  fi
  echo "$summary"
  if [ "$STATUS" != 0 ]; then
    # The check's own report is in the log, with the programs' lines.
    grep -h 'check-embedding\|^window tree\|^screenshot:' "$LOG" >&2 || true
  fi
}

if [ "$RUNS" = 1 ]; then
  run_demo "$RUN" "$@"
else
  FAILED_RUNS=0
  for ((i = 1; i <= RUNS; i++)); do
    run_demo "$RUN/run-$i" "$@"
    if [ "$STATUS" != 0 ]; then
      FAILED_RUNS=$((FAILED_RUNS + 1))
      FAILED_LOG=$LOG
    fi
  done
  if [ "$FAILED_RUNS" = 0 ]; then
    echo "run: all $RUNS runs passed"
    STATUS=0
  else
    echo "run: FAILED: $FAILED_RUNS of $RUNS runs failed"
    STATUS=1
    LOG=$FAILED_LOG
  fi
fi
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
