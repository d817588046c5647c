#!/usr/bin/env python3
"""One test run at a time in a build, and its folders.

  test_run.py check   BUILD                 ctest's pre-test command
  test_run.py setup   BUILD CTEST RUNTIME   the fixture "suite_test_homes"
  test_run.py cleanup BUILD RUNTIME         the fixture's clean-up
  test_run.py take    BUILD OWNER           scripts/test.sh, before its build
  test_run.py release BUILD OWNER           scripts/test.sh, at its end

A run owns the build while its owner lives: the ctest that runs the fixture
(its parent), or the process named by SUITE_TEST_RUN_OWNER (scripts/test.sh,
which takes the build before it builds). The owner is written to
BUILD/test-run.lock as its process id and start time, so an owner that died
without releasing (killed, machine restarted) holds nothing. A second run
stops at once with a message instead of emptying the homes of the tests of
the first (ctest's pre-test command checks before any test starts; the
fixture checks again as it takes the build), and only the run that made the
runtime folder removes it.

The set-up reads the test list once (ctest --show-only=json-v1), so it takes
about as long as that listing at any load. The listing runs in a folder of
its own (BUILD/test-listing): ctest rewrites Testing/Temporary/LastTest.log
of the folder it runs in, and the build's holds the output of the run under
way, which the run's summary of skipped cases reads.
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

LOCK_NAME = "test-run.lock"
LISTING_NAME = "test-listing"


def start_time(pid):
    """The process's start time (clock ticks since boot), None when it is gone."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    # The name, in parentheses, may hold blanks; field 22 is the start time.
    return stat[stat.rindex(")") + 2:].split()[19]


def describe(pid):
    try:
        args = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
        return " ".join(a.decode(errors="replace") for a in args if a)[:200]
    except OSError:
        return "?"


def parent_of(pid):
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return 0
    return int(stat[stat.rindex(")") + 2:].split()[1])


def ancestors(pid):
    found = []
    while pid > 1 and len(found) < 64:
        found.append(pid)
        pid = parent_of(pid)
    return found


def run_owner():
    given = os.environ.get("SUITE_TEST_RUN_OWNER", "")
    return int(given) if given.isdigit() else os.getppid()


class BuildLock:
    """The build's run record, read and written under a file lock."""

    def __init__(self, build):
        Path(build).mkdir(parents=True, exist_ok=True)
        self.path = Path(build) / LOCK_NAME
        self.fd = os.open(self.path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o644)
        fcntl.flock(self.fd, fcntl.LOCK_EX)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        os.close(self.fd)

    def holder(self):
        """The live owner's process id, or None."""
        os.lseek(self.fd, 0, os.SEEK_SET)
        fields = os.read(self.fd, 200).decode(errors="replace").split()
        if len(fields) < 2 or not fields[0].isdigit():
            return None
        pid = int(fields[0])
        return pid if start_time(pid) == fields[1] else None

    def write(self, pid):
        text = f"{pid} {start_time(pid)}\n" if pid else ""
        os.ftruncate(self.fd, 0)
        os.lseek(self.fd, 0, os.SEEK_SET)
        os.write(self.fd, text.encode())


def refusal(build, holder):
    return (f"another test run is using {build}: process {holder} ({describe(holder)}).\n"
            f"Wait for it to end, or stop it, then run again; two runs in one build would "
            f"remove each other's test folders.")


def check(build):
    """ctest's pre-test command: fails at once when another run has the
    build; a run of this build's own (ctest under scripts/test.sh, or the
    fixture's listing) and a listing (ctest -N) pass."""
    ctest = os.getppid()
    try:
        args = Path(f"/proc/{ctest}/cmdline").read_bytes().decode(errors="replace").split("\0")
    except OSError:
        args = []
    if any(a == "-N" or a.startswith("--show-only") for a in args):
        return 0
    with BuildLock(build) as lock:
        holder = lock.holder()
    if holder is None or holder in ancestors(ctest):
        return 0
    print(refusal(build, holder), file=sys.stderr)
    return 1


def take(build, owner):
    """Takes the build for the owner's run; False (with a message) when another run has it."""
    with BuildLock(build) as lock:
        holder = lock.holder()
        if holder is not None and holder != owner:
            print(refusal(build, holder), file=sys.stderr)
            return False
        lock.write(owner)
        return True


def release(build, owner):
    """Gives the build back; True when the owner had it."""
    with BuildLock(build) as lock:
        if lock.holder() != owner:
            return False
        lock.write(0)
        return True


def owns(build, owner):
    with BuildLock(build) as lock:
        return lock.holder() == owner


def homeless_tests(listing):
    """The registered tests that would run with the user's real home."""
    homeless = []
    for test in listing.get("tests", []):
        name = test.get("name", "")
        if name.startswith("suite_test_homes"):
            continue
        env = []
        for prop in test.get("properties", []):
            if prop.get("name") == "ENVIRONMENT":
                env.extend(prop.get("value") or [])
        if not any(item.startswith("HOME=") for item in env):
            homeless.append(name)
    return homeless


def list_tests(build, ctest):
    """ctest --show-only=json-v1 of the build's tests, run from a folder that
    names the build's test file, so that it leaves the build's LastTest.log
    to the run under way."""
    folder = build / LISTING_NAME
    folder.mkdir(exist_ok=True)
    (folder / "CTestTestfile.cmake").write_text(f"subdirs([==[{build.resolve()}]==])\n")
    return subprocess.run([ctest, "--show-only=json-v1"], cwd=folder, capture_output=True, text=True)


def setup(build, ctest, runtime):
    if not take(build, run_owner()):
        return 1
    build = Path(build)
    shutil.rmtree(build / "test-homes", ignore_errors=True)
    (build / "test-homes").mkdir()
    (build / "halvane-cache").mkdir(exist_ok=True)
    # The tests' short private runtime folder (their sockets).
    Path(runtime).mkdir(mode=0o700, parents=True, exist_ok=True)
    os.chmod(runtime, 0o700)
    listed = list_tests(build, ctest)
    if listed.returncode != 0:
        print(f"cannot list the tests of {build}: {listed.stderr}", file=sys.stderr)
        return 1
    listing = json.loads(listed.stdout)
    homeless = homeless_tests(listing)
    if homeless:
        print("tests without their own home folder (add them with suite_test_homes_here): " + " ".join(homeless),
              file=sys.stderr)
        return 1
    print(f"{len(listing.get('tests', []))} tests, each with its own home below {build}/test-homes")
    return 0


def cleanup(build, runtime):
    owner = run_owner()
    if not owns(build, owner):
        print(f"{runtime} is another run's: left as it is")
        return 0
    shutil.rmtree(runtime, ignore_errors=True)
    # A run of scripts/test.sh gives the build back itself, after its checks.
    if "SUITE_TEST_RUN_OWNER" not in os.environ:
        release(build, owner)
    return 0


def main(argv):
    command, args = (argv[1], argv[2:]) if len(argv) > 1 else ("", [])
    if command == "check" and len(args) == 1:
        return check(*args)
    if command == "setup" and len(args) == 3:
        return setup(*args)
    if command == "cleanup" and len(args) == 2:
        return cleanup(*args)
    if command in ("take", "release") and len(args) == 2 and args[1].isdigit():
        if command == "take":
            return 0 if take(args[0], int(args[1])) else 1
        release(args[0], int(args[1]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
