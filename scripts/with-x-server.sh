#!/usr/bin/env bash
# Runs a command on an X server (Xvfb) of its own and ends the server after
# it; the command's exit status is the script's.
#
#   scripts/with-x-server.sh [-s "server arguments"] command [arguments]
#
# The server picks a free display itself (-displayfd), so runs side by side
# never race for one, as with xvfb-run -a; not xvfb-run, whose clean-up can
# turn a command's status into its own (see main-job.sh). The server's
# cookie, log and pipe are in a private folder in TMPDIR, removed at the end.
set -euo pipefail
SERVER=(-screen 0 1600x1000x24)
if [ "${1:-}" = -s ]; then
  read -ra SERVER <<<"${2:-}"
  shift 2
fi
if [ $# = 0 ]; then
  echo "with-x-server: no command" >&2
  exit 2
fi
DIR=$(mktemp -d "${TMPDIR:-/tmp}/x-server.XXXXXX")
XPID=""
stop_x() {
  if [ -n "$XPID" ]; then
    kill "$XPID" 2>/dev/null || true
    wait "$XPID" 2>/dev/null || true
  fi
  rm -rf "$DIR"
}
trap stop_x EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

COOKIE=$(mcookie)
# The server takes every cookie of its file, whatever display it names.
touch "$DIR/auth"
xauth -q -f "$DIR/auth" add :0 . "$COOKIE"
mkfifo "$DIR/display"
Xvfb -displayfd 3 -nolisten tcp -auth "$DIR/auth" "${SERVER[@]}" 3>"$DIR/display" >"$DIR/log" 2>&1 &
XPID=$!
# The display number comes once the server takes connections; the pipe
# closes unwritten when it fails to start.
NUMBER=""
read -r -t 60 NUMBER <"$DIR/display" || true
if ! [[ "$NUMBER" =~ ^[0-9]+$ ]]; then
  echo "with-x-server: the X server did not start:" >&2
  tail -n 20 "$DIR/log" >&2 || true
  exit 1
fi
xauth -q -f "$DIR/auth" add ":$NUMBER" . "$COOKIE"
STATUS=0
DISPLAY=":$NUMBER" XAUTHORITY="$DIR/auth" "$@" || STATUS=$?
exit "$STATUS"
