#!/usr/bin/env python3
"""Kills the video program with SIGSEGV while it answers a burst of page
commands and counts, per run, the answered commands whose lines its log lacks.

    xvfb-run -a python3 crash_during_burst.py APP_BIN_FOLDER [RUNS] [--dump]

APP_BIN_FOLDER holds draxel-host, libDraxel.so and Vorla as installed
(cmake --install BUILD --prefix APP --component video; APP/bin). Each run
gets its own scratch folder (below TMPDIR): settings as shipped ([Switch]
dump off unless --dump), log folder, state folder. The host sends
GetLayout commands, numbered, 20 every 2 ms; 0.7-2.5 s in, Vorla gets
SIGSEGV. A command counts as answered when the host printed its answer
(FireWndCount, in order) before the signal; its line is Vorla's
"host command ... {"seq":N}" line."""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

BATCH = 20  # commands sent together every 2 ms: more than the program answers


def find_program(marker):
    """The Vorla process whose environment carries this run's log folder."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.path.basename(os.readlink(f"/proc/{pid}/exe")) != "Vorla":
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker.encode() in f.read().split(b"\0"):
                    return int(pid)
        except OSError:
            continue
    return None


def one_run(app, dump, index):
    scratch = tempfile.mkdtemp(prefix=f"crash-burst-{index}-")
    bin_dir = os.path.join(scratch, "bin")
    shutil.copytree(app, bin_dir, symlinks=True)
    with open(os.path.join(bin_dir, "Vorla.ini"), "wb") as f:
        f.write(b"[Ability]\r\nopenSound=1\r\n" + (b"[Switch]\r\ndump=1\r\n" if dump else b""))
    logs = os.path.join(scratch, "logs")
    os.makedirs(os.path.join(scratch, "state"), mode=0o700)
    env = dict(os.environ, TRESSIC_LOG_DIR=logs, XDG_STATE_HOME=os.path.join(scratch, "state"))
    marker = "TRESSIC_LOG_DIR=" + logs
    with open(os.path.join(scratch, "stderr.txt"), "wb") as err:
        host = subprocess.Popen([os.path.join(bin_dir, "draxel-host"), "--timeout", "120000"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, cwd=scratch, env=env)
    answers = [0]
    init_done = threading.Event()

    def read_events():
        for line in host.stdout:
            if b'"FireInitResult"' in line:
                init_done.set()
            elif b'"FireWndCount"' in line:
                answers[0] += 1

    reader = threading.Thread(target=read_events, daemon=True)
    reader.start()
    host.stdin.write(b'init {"response":{"data":{"appKey":"k","quvexToken":"t","userName":"demo"}}}\n')
    host.stdin.flush()
    if not init_done.wait(60):
        host.kill()
        host.wait()
        shutil.rmtree(scratch, ignore_errors=True)
        return None
    program = find_program(marker)
    kill_at = time.monotonic() + random.uniform(0.7, 2.5)
    seq = 0
    answered = None
    while answered is None:
        for _ in range(BATCH):
            seq += 1
            host.stdin.write(b'request {"funcName":"GetLayout","arguments":{"seq":%d}}\n' % seq)
        host.stdin.flush()
        time.sleep(0.002)
        if time.monotonic() >= kill_at:
            answered = answers[0]
            os.kill(program, signal.SIGSEGV)
    deadline = time.monotonic() + 30
    while os.path.exists(f"/proc/{program}") and time.monotonic() < deadline:
        try:
            with open(f"/proc/{program}/stat") as f:
                if f.read().split(") ")[1].startswith("Z"):
                    break
        except OSError:
            break
        time.sleep(0.05)
    try:
        host.stdin.write(b"quit\n")
        host.stdin.close()
    except OSError:
        pass
    try:
        host.wait(30)
    except subprocess.TimeoutExpired:
        host.kill()
        host.wait()
    text = ""
    for name in sorted(os.listdir(logs)):
        if name.startswith("Vorla.log"):
            with open(os.path.join(logs, name), errors="replace") as f:
                text += f.read()
    missing = [n for n in range(1, answered + 1) if '"arguments":{"seq":%d}}' % n not in text]
    dumps = os.path.join(scratch, "state", "vorla-suite", "dumps")
    dump_count = len(os.listdir(dumps)) if os.path.isdir(dumps) else 0
    shutil.rmtree(scratch, ignore_errors=True)
    return seq, answered, missing, dump_count


def main():
    app = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2].isdigit() else 9
    dump = "--dump" in sys.argv
    with_loss = 0
    done = 0
    for index in range(runs):
        result = one_run(app, dump, index)
        if result is None:
            print(f"run {index + 1}: the program did not start")
            continue
        sent, answered, missing, dumps = result
        done += 1
        with_loss += bool(missing)
        print(f"run {index + 1}: sent {sent}, answered {answered}, lines missing {len(missing)}"
              f"{' ' + str(missing[:5]) if missing else ''}, dumps {dumps}", flush=True)
    print(f"crash-during-burst: dump={'1' if dump else 'off'}: {done} runs, lines missing in {with_loss}")
    return 0 if done == runs else 1


if __name__ == "__main__":
    sys.exit(main())
