#!/usr/bin/env python3
"""The suite's run scripts on folders made here: one run at a time in a build
(cmake/testhome/test_run.py, with a stand-in ctest that lists the tests), and
the summary of what did not run (scripts/test-summary.py).
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
RUN = ROOT / "cmake" / "testhome" / "test_run.py"
SUMMARY = ROOT / "scripts" / "test-summary.py"


class CtestStandIn:
    """A process that runs the fixture's commands as ctest does: as their
    parent, so that it is the run's owner."""

    def __init__(self):
        env = dict(os.environ)
        env.pop("SUITE_TEST_RUN_OWNER", None)
        self.shell = subprocess.Popen(["bash"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        self.pid = self.shell.pid

    def run(self, *args):
        """The command's exit status and output."""
        command = " ".join(shlex.quote(str(a)) for a in (sys.executable, RUN, *args))
        self.shell.stdin.write(f"{command} 2>&1; echo \"status=$?\"\n")
        self.shell.stdin.flush()
        lines = []
        while not (line := self.shell.stdout.readline()).startswith("status="):
            lines.append(line)
        return int(line.split("=")[1]), "".join(lines)

    def end(self):
        self.shell.stdin.close()
        self.shell.wait()


def listing(*tests):
    """ctest --show-only=json-v1 of tests given as (name, has a home)."""
    return {"tests": [{"name": name,
                       "properties": [{"name": "ENVIRONMENT",
                                       "value": ["A=1", "HOME=/h"] if home else ["A=1"]}]}
                      for name, home in tests]}


class RunLockTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="test-run-")
        self.root = Path(self.scratch.name)
        self.build = self.root / "build"
        self.build.mkdir()
        self.runtime = self.root / "runtime"
        self.ctest = self.root / "ctest"
        self.list_tests(("suite_test_homes", False), ("a_tests", True), ("b_tests", True))
        # Stand-ins for runs: live processes that own the build.
        self.owners = []

    def tearDown(self):
        for owner in self.owners:
            owner.kill()
            owner.wait()
        self.scratch.cleanup()

    def list_tests(self, *tests):
        self.ctest.write_text("#!/bin/sh\ncat <<'EOF'\n" + json.dumps(listing(*tests)) + "\nEOF\n")
        self.ctest.chmod(0o755)

    def owner(self):
        process = subprocess.Popen(["sleep", "300"])
        self.owners.append(process)
        return process.pid

    def run_script(self, *args, owner=None):
        env = dict(os.environ)
        env.pop("SUITE_TEST_RUN_OWNER", None)
        if owner is not None:
            env["SUITE_TEST_RUN_OWNER"] = str(owner)
        result = subprocess.run([sys.executable, str(RUN), *map(str, args)], capture_output=True, text=True, env=env)
        return result.returncode, result.stdout + result.stderr

    def setup_run(self, owner):
        return self.run_script("setup", self.build, self.ctest, self.runtime, owner=owner)

    def test_a_second_run_stops_at_once_and_leaves_the_first_runs_folders(self):
        first, second = CtestStandIn(), CtestStandIn()
        try:
            code, output = first.run("setup", self.build, self.ctest, self.runtime)
            self.assertEqual(code, 0, output)
            self.assertIn("3 tests", output)
            home = self.build / "test-homes" / "a_tests"
            home.mkdir()
            # ctest's pre-test check stops the second run before any test.
            self.assertEqual(first.run("check", self.build)[0], 0)
            code, output = second.run("check", self.build)
            self.assertEqual(code, 1, output)
            self.assertIn(f"another test run is using {self.build}: process {first.pid}", output)
            code, output = second.run("setup", self.build, self.ctest, self.runtime)
            self.assertEqual(code, 1, output)
            self.assertIn(f"another test run is using {self.build}: process {first.pid}", output)
            self.assertTrue(home.is_dir(), "the second run emptied the first run's homes")
            # Its clean-up leaves the first run's runtime folder.
            code, output = second.run("cleanup", self.build, self.runtime)
            self.assertEqual(code, 0, output)
            self.assertTrue(self.runtime.is_dir())
            # The first run's own clean-up removes it and frees the build.
            self.assertEqual(first.run("cleanup", self.build, self.runtime)[0], 0)
            self.assertFalse(self.runtime.exists())
            self.assertEqual(second.run("setup", self.build, self.ctest, self.runtime)[0], 0)
        finally:
            first.end()
            second.end()

    def test_a_run_that_died_holds_nothing(self):
        first = self.owner()
        self.assertEqual(self.setup_run(first)[0], 0)
        self.owners[0].kill()
        self.owners[0].wait()
        code, output = self.setup_run(self.owner())
        self.assertEqual(code, 0, output)

    def test_the_script_run_takes_the_build_before_its_build(self):
        script = self.owner()
        code, output = self.run_script("take", self.build, script)
        self.assertEqual(code, 0, output)
        # A plain ctest meanwhile is refused; the script's own ctest is not.
        self.assertEqual(self.setup_run(self.owner())[0], 1)
        self.assertEqual(self.setup_run(script)[0], 0)
        # The clean-up of the script's run leaves the build to the script.
        self.run_script("cleanup", self.build, self.runtime, owner=script)
        self.assertEqual(self.run_script("take", self.build, self.owner())[0], 1)
        self.run_script("release", self.build, script)
        self.assertEqual(self.run_script("take", self.build, self.owner())[0], 0)

    def test_a_test_without_a_home_is_named(self):
        self.list_tests(("suite_test_homes", False), ("a_tests", True), ("homeless_tests", False))
        code, output = self.setup_run(self.owner())
        self.assertEqual(code, 1, output)
        self.assertIn("tests without their own home folder (add them with suite_test_homes_here): homeless_tests",
                      output)


GTEST_OUTPUT = """\
[ RUN      ] Store.AnotherUser
/src/store_tests.cpp:95: Skipped
needs root: the other user's tasks
[  SKIPPED ] Store.AnotherUser (0 ms)
[ RUN      ] Store.Plain
[       OK ] Store.Plain (1 ms)
[ RUN      ] Store.Bare
/src/store_tests.cpp:99: Skipped

[  SKIPPED ] Store.Bare (0 ms)
[  SKIPPED ] 2 tests, listed below:
[  SKIPPED ] Store.AnotherUser
[  SKIPPED ] Store.Bare
"""

QT_OUTPUT = """\
PASS   : PlayTest::open()
SKIP   : PlayTest::seek(late row) no X server here
   Loc: [play_tests.cpp(40)]
"""


def log_of(tests):
    """A LastTest.log of tests given as (name, output)."""
    text = "Start testing: Dec 16 23:34 UTC\n" + "-" * 58 + "\n"
    for number, (name, output) in enumerate(tests, 1):
        text += (f"{number}/{len(tests)} Testing: {name}\n{number}/{len(tests)} Test: {name}\n"
                 f"Command: \"x\"\nOutput:\n{'-' * 58}\n{output}<end of output>\nTest time = 0.01 sec\n"
                 f"{'-' * 58}\nTest Passed.\n")
    return text


CTEST_OUTPUT = """\
Unable to find executable: /build/bin/gone_tests
1/4 Test #4: gone_tests .......................***Not Run   0.00 sec
Failed test dependencies: suite_test_homes
2/4 Test #3: homeless .........................***Not Run   0.00 sec
3/4 Test #2: skipper ..........................***Skipped   0.03 sec
4/4 Test #1: store_tests ......................   Passed    0.06 sec

The following tests did not run:
\t  2 - skipper (Skipped)

The following tests FAILED:
\t  3 - homeless (Not Run)
\t  4 - gone_tests (Not Run)
"""


class SummaryTest(unittest.TestCase):
    def summary(self, log, ctest="", status=0):
        """What the summary printed; its status must be `status`, and its
        complaints are on its error output then."""
        with tempfile.TemporaryDirectory(prefix="test-summary-") as folder:
            (Path(folder) / "log").write_text(log)
            (Path(folder) / "ctest").write_text(ctest)
            result = subprocess.run([sys.executable, str(SUMMARY), f"{folder}/log", f"{folder}/ctest"],
                                    capture_output=True, text=True)
        self.assertEqual(result.returncode, status, result.stdout + result.stderr)
        return result.stdout + result.stderr

    def test_what_did_not_run_is_named_with_its_reason(self):
        log = log_of([("store_tests", GTEST_OUTPUT), ("play_tests", QT_OUTPUT),
                      ("skipper", "no openbox here: skipped\n")])
        self.assertEqual(self.summary(log, CTEST_OUTPUT),
                         "test: 6 did not run (skipped or not run):\n"
                         "  store_tests: Store.AnotherUser: needs root: the other user's tasks\n"
                         "  store_tests: Store.Bare: no reason given\n"
                         "  play_tests: PlayTest::seek(late row): no X server here\n"
                         "  skipper: Skipped: no openbox here: skipped\n"
                         "  homeless: Not Run: Failed test dependencies: suite_test_homes\n"
                         "  gone_tests: Not Run: Unable to find executable: /build/bin/gone_tests\n")

    def test_a_run_where_everything_ran_prints_nothing(self):
        log = log_of([("store_tests", "[ RUN      ] Store.Plain\n[       OK ] Store.Plain (1 ms)\n")])
        self.assertEqual(self.summary(log, "1/1 Test #1: store_tests ....   Passed    0.06 sec\n"), "")

    def test_a_summary_that_may_miss_a_skipped_case_fails(self):
        ended = ("1/3 Test #1: store_tests ......   Passed    0.06 sec\n"
                 "2/3 Test #2: play_tests .......***Failed    0.02 sec\n"
                 "3/3 Test #3: gone_tests .......***Not Run   0.00 sec\n")
        rows = [
            ("the log lost tests that ran (a listing rewrote it)", log_of([]),
             "the output of 2 tests that ran is not in the log (was it rewritten during the run?): "
             "store_tests play_tests"),
            ("a test ran but its output is not in the log", log_of([("store_tests", GTEST_OUTPUT)]),
             "the output of 1 tests that ran is not in the log (was it rewritten during the run?): play_tests"),
            ("GoogleTest counted a skip whose lines were not read",
             log_of([("store_tests", "[  SKIPPED ] 3 tests, listed below:\n"), ("play_tests", "")]),
             "store_tests counted 3 skipped cases, the summary names 0"),
            ("Qt Test counted a skip whose line was not read",
             log_of([("store_tests", ""), ("play_tests", QT_OUTPUT + "Totals: 1 passed, 0 failed, 2 skipped, "
                                                                     "0 blacklisted, 5ms\n")]),
             "play_tests counted 2 skipped cases, the summary names 1"),
        ]
        for what, log, problem in rows:
            with self.subTest(what):
                self.assertIn(f"test: the summary may miss skipped cases: {problem}\n",
                              self.summary(log, ended, status=1))
        complete = log_of([("store_tests", GTEST_OUTPUT),
                           ("play_tests", QT_OUTPUT + "Totals: 1 passed, 0 failed, 1 skipped, 0 blacklisted, 5ms\n")])
        self.assertNotIn("may miss", self.summary(complete, ended))


STAND_IN_PROGRAMS = {
    "store_tests": GTEST_OUTPUT,
    "play_tests": QT_OUTPUT + "Totals: 1 passed, 0 failed, 1 skipped, 0 blacklisted, 5ms\n",
}


class RunSummaryTest(unittest.TestCase):
    """A real ctest run, as scripts/test.sh makes it, of a small build whose
    tests skip cases and pass, under the suite's fixture: the summary names
    every skipped case with its reason."""

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="run-summary-")
        self.root = Path(self.scratch.name)
        self.source, self.build = self.root / "source", self.root / "build"
        self.source.mkdir()
        lines = ["cmake_minimum_required(VERSION 3.16)", "project(runsummary NONE)", "enable_testing()",
                 f"add_test(NAME suite_test_homes COMMAND {sys.executable} {RUN} setup {self.build} "
                 f"{shutil.which('ctest')} {self.root / 'runtime'})",
                 "set_tests_properties(suite_test_homes PROPERTIES FIXTURES_SETUP suite_test_homes)",
                 f"add_test(NAME suite_test_homes_cleanup COMMAND {sys.executable} {RUN} cleanup {self.build} "
                 f"{self.root / 'runtime'})",
                 "set_tests_properties(suite_test_homes_cleanup PROPERTIES FIXTURES_CLEANUP suite_test_homes)"]
        for name, output in STAND_IN_PROGRAMS.items():
            (self.source / f"{name}.txt").write_text(output)
            lines += [f"add_test(NAME {name} COMMAND cat {self.source / name}.txt)",
                      f"set_tests_properties({name} PROPERTIES FIXTURES_REQUIRED suite_test_homes "
                      f"ENVIRONMENT HOME={self.root / 'home'})"]
        (self.source / "CMakeLists.txt").write_text("\n".join(lines) + "\n")
        self.env = dict(os.environ)
        self.env.pop("SUITE_TEST_RUN_OWNER", None)
        configured = subprocess.run(["cmake", "-S", self.source, "-B", self.build], capture_output=True, text=True,
                                    env=self.env)
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)

    def tearDown(self):
        self.scratch.cleanup()

    def test_the_skipped_cases_of_passing_tests_are_named(self):
        run = subprocess.run(["ctest", "--output-on-failure", "-j", "3"], cwd=self.build, capture_output=True,
                             text=True, env=self.env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        (self.build / "ctest.txt").write_text(run.stdout)
        result = subprocess.run([sys.executable, str(SUMMARY), self.build / "Testing" / "Temporary" / "LastTest.log",
                                 self.build / "ctest.txt"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(sorted(result.stdout.splitlines()),
                         ["  play_tests: PlayTest::seek(late row): no X server here",
                          "  store_tests: Store.AnotherUser: needs root: the other user's tasks",
                          "  store_tests: Store.Bare: no reason given",
                          "test: 3 did not run (skipped or not run):"])


if __name__ == "__main__":
    unittest.main()
