#!/bin/bash
# Kill soak across processes: Downloader in a fresh application folder gets
# more tasks than it runs at once, and is killed with SIGKILL again and again
# while they download. After every kill the task databases, read from
# outside with dl-db (which also plays the outside reader that must not take
# the logs away), must hold every accepted task exactly once. Prints the
# figures: kills survived, the database lock after each kind of start, and
# the plain copies' folder and modes.
# Usage: downloader_kill_soak.sh BIN_DIR [KILLS]
set -u
BIN=$1
KILLS=${2:-50}
W=$(mktemp -d --tmpdir dl-soak.XXXXXX)
trap 'kill -9 ${PID:-} 2>/dev/null; rm -rf "$W"' EXIT
APP=$W/app
mkdir -p "$APP/videos" "$W/run" "$W/state" "$W/tmp"
chmod 700 "$W/run" "$W/state"
cp "$BIN/Downloader" "$BIN"/*.so "$APP/"
cp -r "$BIN/skin" "$BIN/language" "$APP/"
printf '[Switch]\ndebug=0\n[Record]\nstandartmp4=1\n' > "$APP/Vorla.ini"
export XDG_RUNTIME_DIR=$W/run XDG_STATE_HOME=$W/state TMPDIR=$W/tmp
# The task databases: the user's own, beside the one-copy lock.
DB=$XDG_STATE_HOME/vorla-suite
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Slow enough that the tasks are still running at every kill.
printf '{"downloadPace": 1}\n' > "$W/pace.json"
export HALVANE_FAULT_FILE=$W/pace.json
# The latest day before today on which channel 1 of the built-in cloud
# records: it skips every fourth day (its civil day number plus one a
# multiple of four), so plain "yesterday" has no recording one day in four.
for back in 1 2; do
    DAY=$(date -d "-$back day" +%F)
    [ $(( ($(date -u -d "$DAY" +%s) / 86400 + 1) % 4 )) != 0 ] && break
done
fail() { echo "FAIL: $*"; exit 1; }

send() { # index offset-seconds
    local start end
    start=$(date -d "$DAY 00:00:00 $2 seconds" '+%F %T')
    end=$(date -d "$DAY 00:00:00 $(($2 + 300)) seconds" '+%F %T')
    cat > "$W/task.json" <<JSON
{"AppKey":"app-KEY-9876543210","AccessToken":"tok-SECRET-0123456789","strSafeKey":"",
 "strTaskIndex":"$1","strStartTime":"$start","strEndTime":"$end",
 "strDeviceSerial":"HLVN00000001","iChannelNo":1,"strChannelName":"gate","strStoreName":"store",
 "strDownloadPath":"$APP/videos","strUserName":"tester","bOpenWater":false,"Width":320,"Height":180}
JSON
    [ "$("$BIN/dl-send" --task "$W/task.json")" = "result 0" ] || fail "dl-send $1"
}
start() {
    (cd / && exec "$APP/Downloader" >> "$W/out.log" 2>&1) & PID=$!
    for _ in $(seq 100); do "$BIN/dl-send" --raise > /dev/null 2>&1 && return; sleep 0.1; done
    fail "no window"
}
# POSIX locks the program holds on the file: "yes" or "no".
locked() {
    local inode
    inode=$(stat -c %i "$1" 2>/dev/null) || { echo "no file"; return; }
    awk -v pid="$PID" -v ino="$inode" '$2 == "POSIX" && $5 == pid { n = split($6, f, ":"); if (f[n] == ino) hit = 1 }
        END { print hit ? "yes" : "no" }' /proc/locks
}
lockline() { echo "download.db=$(locked "$DB/download.db") shm=$(locked "$DB/download.db-shm")"; }
# Every accepted task listed exactly once across both databases.
check() {
    local unfinished finished
    unfinished=$("$BIN/dl-db" "$DB" download) || fail "download.db unreadable after $1"
    finished=$("$BIN/dl-db" "$DB" finish) || fail "finish.db unreadable after $1"
    local listed
    listed=$(printf '%s\n%s\n' "$unfinished" "$finished" | sed '/^$/d' | sort)
    local dup lost
    dup=$(printf '%s\n' "$listed" | uniq -d | wc -l)
    lost=$(comm -23 <(printf '%s\n' "${ACCEPTED[@]}" | sort) <(printf '%s\n' "$listed" | sort -u) | wc -l)
    LOST=$((LOST + lost)); DUP=$((DUP + dup))
    [ "$lost" = 0 ] && [ "$dup" = 0 ]
}

ACCEPTED=()
LOST=0 DUP=0 SURVIVED=0 N=0
LOCK_FRESH= LOCK_KILL_OK=0 LOCK_KILL_N=0 WAL_GONE=0
for k in $(seq "$KILLS"); do
    start
    for _ in 1 2; do N=$((N + 1)); send "s$N" $((N * 300)); ACCEPTED+=("s$N"); done
    sleep 0.5
    if [ "$k" = 1 ]; then LOCK_FRESH=$(lockline); else
        LOCK_KILL_N=$((LOCK_KILL_N + 1))
        [ "$(lockline)" = "download.db=yes shm=yes" ] && LOCK_KILL_OK=$((LOCK_KILL_OK + 1))
    fi
    # An outside reader comes and goes while the program runs.
    "$BIN/dl-db" "$DB" download > /dev/null || fail "outside read $k"
    [ -e "$DB/download.db-wal" ] || WAL_GONE=$((WAL_GONE + 1))
    sleep "0.$((RANDOM % 9 + 1))"
    if [ "$k" = 1 ]; then
        COPIES=$XDG_STATE_HOME/vorla-suite/downloads
        COPY_DIR_MODE=$(stat -c %a "$COPIES" 2>/dev/null)
        COPY_MODES=$(find "$COPIES" -type f -printf '%m\n' 2>/dev/null | sort | uniq -c | tr -s ' \n' ' ')
        SHARED=$(find "$TMPDIR" -name '*.mp4' | wc -l)
    fi
    kill -KILL "$PID"; wait "$PID" 2>/dev/null
    check "kill $k" && SURVIVED=$((SURVIVED + 1))
done
# A clean quit with unfinished tasks, then a start after it.
start
kill -TERM "$PID"; wait "$PID" || fail "SIGTERM exit code"
check "clean quit" || fail "tasks lost or duplicated by the clean quit"
start
"$BIN/dl-send" --raise > /dev/null
sleep 0.5
LOCK_CLEAN=$(lockline)
kill -TERM "$PID"; wait "$PID"
echo "kills survived: $SURVIVED of $KILLS (tasks accepted: ${#ACCEPTED[@]}, running at once: 5; lost: $LOST, duplicated: $DUP)"
echo "lock after a fresh start: $LOCK_FRESH"
echo "lock after a start after kill -9: $LOCK_KILL_OK of $LOCK_KILL_N starts held both"
echo "lock after a start after a clean quit: $LOCK_CLEAN"
echo "write-ahead log gone after an outside reader: $WAL_GONE of $KILLS"
echo "plain copies: folder \$XDG_STATE_HOME/vorla-suite/downloads mode $COPY_DIR_MODE; files by mode:$COPY_MODES; *.mp4 in TMPDIR: $SHARED"
grep -E 'tok-SECRET|app-KEY-98' "$W/out.log" > /dev/null && fail "secret in the log"
[ "$SURVIVED" = "$KILLS" ] && [ "$LOCK_KILL_OK" = "$LOCK_KILL_N" ] && [ "$WAL_GONE" = 0 ] || fail "figures above"
echo PASS
