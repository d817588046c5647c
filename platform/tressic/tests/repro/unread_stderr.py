#!/usr/bin/env python3
"""Runs the host and the video program with a standard error pipe that is
never read, sends rounds of live-view starts and times their answers, then
asks the host to quit and times its end.

    xvfb-run -a python3 unread_stderr.py APP_BIN_FOLDER [ROUNDS] [--console-off]

APP_BIN_FOLDER holds draxel-host, libDraxel.so and Vorla as installed
(cmake --install BUILD --prefix APP --component video; APP/bin). The run has
its own scratch folder (below TMPDIR) for settings, logs and state. A round
is 50 "preview" starts sent at once; a start is answered by its
"FireWndInfo" event. A round that gets no answer in 15 s ends the
rounds. --console-off sets TRESSIC_CONSOLE=off (the reference)."""
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

ROUND = 50
ROUND_LIMIT_S = 15.0
QUIT_LIMIT_S = 20.0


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


def start(channel):
    return ('preview {"response":{"data":{"storeName":"S","storeId":"S001","deviceSerial":"HLVN00000001",'
            '"channelNo":%d,"channelName":"c%d","channelId":"HLVN00000001-%d","deviceType":"2"}}}\n'
            % (channel, channel, channel)).encode()


def main():
    app = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2].isdigit() else 4
    console_off = "--console-off" in sys.argv
    scratch = tempfile.mkdtemp(prefix="unread-stderr-")
    bin_dir = os.path.join(scratch, "bin")
    shutil.copytree(app, bin_dir, symlinks=True)
    with open(os.path.join(bin_dir, "Vorla.ini"), "wb") as f:
        f.write(b"[Ability]\r\nopenSound=1\r\n")
    os.makedirs(os.path.join(scratch, "state"), mode=0o700)
    env = dict(os.environ, TRESSIC_LOG_DIR=os.path.join(scratch, "logs"),
               XDG_STATE_HOME=os.path.join(scratch, "state"))
    env.pop("TRESSIC_CONSOLE", None)
    if console_off:
        env["TRESSIC_CONSOLE"] = "off"
    unread, stderr_end = os.pipe()  # the read end is kept open and never read
    host = subprocess.Popen([os.path.join(bin_dir, "draxel-host"), "--timeout", "600000"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr_end, cwd=scratch, env=env)
    os.close(stderr_end)
    answers = [0]
    cond = threading.Condition()
    init_done = threading.Event()

    def read_events():
        for line in host.stdout:
            if b'"FireInitResult"' in line:
                init_done.set()
            elif b'"FireWndInfo"' in line:
                with cond:
                    answers[0] += 1
                    cond.notify_all()

    threading.Thread(target=read_events, daemon=True).start()
    host.stdin.write(b'init {"response":{"data":{"appKey":"k","quvexToken":"t","userName":"demo"}}}\n')
    host.stdin.flush()
    result = 0
    program = None
    if not init_done.wait(60):
        print("unread-stderr: the program did not start")
        result = 1
    else:
        program = find_program("TRESSIC_LOG_DIR=" + env["TRESSIC_LOG_DIR"])
        time.sleep(1.0)
        for index in range(rounds):
            with cond:
                before = answers[0]
            sent = time.monotonic()
            for n in range(ROUND):
                host.stdin.write(start(n % 4 + 1))
            host.stdin.flush()
            first = last = None
            with cond:
                while answers[0] < before + ROUND:
                    left = sent + ROUND_LIMIT_S - time.monotonic()
                    if left <= 0:
                        break
                    cond.wait(left)
                    if first is None and answers[0] > before:
                        first = time.monotonic() - sent
                got = answers[0] - before
            if got == ROUND:
                last = time.monotonic() - sent
            print(f"round {index + 1}: {got}/{ROUND} starts answered; first answer "
                  f"{'%.2f s' % first if first is not None else 'none in %d s' % ROUND_LIMIT_S}; all "
                  f"{'%.2f s' % last if last is not None else 'not in %d s' % ROUND_LIMIT_S}", flush=True)
            if got == 0:
                result = 1
                break
    waiting = struct.unpack("i", fcntl.ioctl(unread, termios.FIONREAD, b"\0\0\0\0"))[0]
    print(f"unread bytes in the standard error pipe: {waiting}")
    asked = time.monotonic()
    try:
        host.stdin.write(b"quit\n")
        host.stdin.flush()
    except OSError:
        pass
    try:
        host.wait(QUIT_LIMIT_S)
        print(f"quit: the host ended after {time.monotonic() - asked:.2f} s (exit {host.returncode})")
    except subprocess.TimeoutExpired:
        print(f"quit: the host did not end in {QUIT_LIMIT_S:.0f} s")
        host.kill()
        host.wait()
        result = 1
    # The video program ends with its host's control; a stuck one is ended here.
    if program:
        try:
            os.kill(program, signal.SIGKILL)
        except OSError:
            pass
    os.close(unread)
    shutil.rmtree(scratch, ignore_errors=True)
    return result


if __name__ == "__main__":
    sys.exit(main())
