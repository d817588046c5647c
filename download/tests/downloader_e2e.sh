#!/bin/bash
# End to end across processes under Xvfb: Downloader in a fresh application
# folder, tasks sent with dl-send, the simulated cloud, SIGTERM and SIGKILL
# restarts, a second instance, and a screenshot while a task runs.
# Usage: downloader_e2e.sh BIN_DIR [SCREENSHOT_DIR]
set -u
BIN=$1
SHOTS=${2:-}
W=$(mktemp -d --tmpdir dl-e2e.XXXXXX)
trap 'kill -9 ${PIDS:-} 2>/dev/null; rm -rf "$W"' EXIT
APP=$W/app
mkdir -p "$APP/videos" "$W/run"
chmod 700 "$W/run"
cp "$BIN/Downloader" "$BIN"/*.so "$APP/"
cp -r "$BIN/skin" "$BIN/language" "$APP/"
printf '[Switch]\ndebug=0\n[Record]\nstandartmp4=1\n' > "$APP/Vorla.ini"
export XDG_RUNTIME_DIR=$W/run
# The plain copies go below the state folder: this run's own.
mkdir -p "$W/state"
export XDG_STATE_HOME=$W/state
# The task databases: the user's own, beside the one-copy lock.
DB=$XDG_STATE_HOME/vorla-suite
# Its own temporary folder: plain copies of parallel runs must not meet
# there (a name taken there makes the next task choose "(1)").
mkdir -p "$W/tmp"
export TMPDIR=$W/tmp
# The latest day before today on which channel 1 of the built-in cloud
# records: it skips every fourth day (its civil day number plus one a
# multiple of four), so plain "yesterday" has no recording one day in four.
for back in 1 2; do
    DAY=$(date -d "-$back day" +%F)
    [ $(( ($(date -u -d "$DAY" +%s) / 86400 + 1) % 4 )) != 0 ] && break
done
fail() { echo "FAIL: $*"; exit 1; }

task() { # index seconds
    local end
    end=$(date -d "$DAY 12:00:00 $2 seconds" '+%F %T')
    cat > "$W/$1.json" <<JSON
{"AppKey":"app-KEY-9876543210","AccessToken":"tok-SECRET-0123456789","strSafeKey":"",
 "strTaskIndex":"$1","strStartTime":"$DAY 12:00:00","strEndTime":"$end",
 "strDeviceSerial":"HLVN00000001","iChannelNo":1,"strChannelName":"大门1","strStoreName":"旗舰店",
 "strDownloadPath":"$APP/videos","strUserName":"tester","bOpenWater":true,"Width":320,"Height":180}
JSON
    "$BIN/dl-send" --task "$W/$1.json" > /dev/null || fail "dl-send $1"
}
start() { (cd / && exec "$APP/Downloader" >> "$W/out.log" 2>&1) & PID=$!; PIDS="${PIDS:-} $PID"
          for _ in $(seq 100); do "$BIN/dl-send" --raise > /dev/null 2>&1 && return; sleep 0.1; done; fail "no window"; }
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" | cut -d. -f1; }
# A task's file exists once its download has begun.
waitstart() { for _ in $(seq 300); do ls "$APP"/videos/*"$1"*.mp4 > /dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
waitfile() { for _ in $(seq 600); do [ -n "$(ls "$APP"/videos/*"$1"*.mp4 2>/dev/null)" ] && \
             [ "$(duration "$(ls "$APP"/videos/*"$1"*.mp4 | head -1)" 2>/dev/null)" = "$2" ] && return 0; sleep 0.2; done; return 1; }

# Without its translations the window does not carry the title the video program looks for.
mv "$APP/language" "$APP/language.off"
(cd / && exec "$APP/Downloader" >> "$W/out.log" 2>&1) & PID=$!; PIDS="${PIDS:-} $PID"
for _ in $(seq 100); do "$BIN/dl-send" --title zelm_client_dl_window_title --raise > /dev/null 2>&1 && break; sleep 0.1; done
"$BIN/dl-send" --title zelm_client_dl_window_title --raise > /dev/null || fail "untranslated window not found"
"$BIN/dl-send" --raise > /dev/null 2>&1; [ $? = 2 ] || fail "untranslated window answered to its translated title"
kill -TERM $PID; wait $PID || fail "SIGTERM exit code"
mv "$APP/language.off" "$APP/language"

# 1. A 60 s task with the watermark.
start
task e1 60
waitfile 120100 60 || fail "60 s MP4"
ls "$APP"/videos/*120100.jpg > /dev/null || fail "thumbnail"
# 4. A second instance raises the first and leaves the databases alone.
before=$(md5sum "$DB"/*.db)
"$APP/Downloader" > /dev/null 2>&1 || fail "second instance exit code"
[ "$before" = "$(md5sum "$DB"/*.db)" ] || fail "second instance touched the databases"
# 5. 19802: the question, the program keeps running.
"$BIN/dl-send" --close > /dev/null
sleep 1
kill -0 $PID || fail "19802 ended the program"
# The restarted runs: the cloud of the stopped program sends at 4 times real
# time (the fault file's pace), so its task is surely still running when it
# is stopped; the program started again takes the default pace.
printf '{"downloadPace": 4}\n' > "$W/slow.json"
slowstart() { export HALVANE_FAULT_FILE=$W/slow.json; start; unset HALVANE_FAULT_FILE; }
kill -TERM $PID; wait $PID || fail "SIGTERM exit code"
slowstart
# 2. SIGTERM in a task's first moments (its file begun, maybe no progress
# reported yet), restart, same file name, the whole range in it.
task e2 120
waitstart 120200 || fail "second task did not begin"
kill -TERM $PID; wait $PID; rc=$?
[ $rc = 0 ] || fail "SIGTERM exit code $rc"
start
waitfile 120200 120 || fail "restored task after SIGTERM"
ls "$APP"/videos/ | grep -q '(1)' && fail "restored task wrote a second file"
kill -TERM $PID; wait $PID || fail "SIGTERM exit code"
# 3. SIGKILL: restored from the row stored at its start.
slowstart
task e3 90
waitstart 120130 || fail "third task did not begin"
sleep 1
# The download window alone (the program's one shown window), without the pointer.
if [ -n "$SHOTS" ]; then
    mkdir -p "$SHOTS"
    WIN=$(xdotool search --onlyvisible --pid $PID | head -n 1)
    ffmpeg -loglevel error -y -f x11grab -window_id "$WIN" -draw_mouse 0 -i "$DISPLAY" -frames:v 1 \
        "$SHOTS/downloader-progress.png"
fi
kill -KILL $PID; wait $PID 2>/dev/null
start
waitfile 120130 90 || fail "restored task after SIGKILL"
grep -E 'tok-SECRET|app-KEY-98' "$W/out.log" && fail "secret in the log"
kill -TERM $PID; wait $PID
echo PASS
