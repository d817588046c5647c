#!/usr/bin/env python3
"""What did not run in a ctest run, with the reasons, so that a green run
does not hide it (a case that needs root, a program that was not built).

  test-summary.py LOG [CTEST_OUTPUT]

LOG is ctest's Testing/Temporary/LastTest.log, which holds every test's
whole output, passed or not: GoogleTest's skipped cases (GTEST_SKIP, with
the message that follows the "Skipped" line) and Qt Test's (QSKIP).
CTEST_OUTPUT is what ctest printed: its own list of tests that did not run
(a skip return code, a missing program, a failed fixture) and of those that
ran. Prints nothing when everything ran.

Exits with 1 when it cannot name every skipped case: a test that ran has no
output in LOG (the log was rewritten during the run), or a program's own
count of its skipped cases (GoogleTest's "[  SKIPPED ] N tests, listed
below", Qt Test's "Totals") is more than the cases named.
"""
import re
import sys
from pathlib import Path

TEST_START = re.compile(r"^\d+/\d+ Test: (.+)$")
GTEST_RUN = re.compile(r"^\[ RUN      \] (\S+)")
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+) \(\d+ ms\)")
GTEST_SKIP_MARK = re.compile(r"(^|: )Skipped$")
GTEST_SKIP_COUNT = re.compile(r"^\[  SKIPPED \] (\d+) tests?, listed below:")
QT_SKIP = re.compile(r"^SKIP\s+: (\S+?(?:\(.*?\))?) (.*)$")
QT_TOTALS = re.compile(r"^Totals: \d+ passed, \d+ failed, (\d+) skipped")
CTEST_NOT_RUN = re.compile(r"^\s*\d+ - (\S+) \((Skipped|Not Run|Disabled)\)")
CTEST_PROGRESS = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) .*?(\*\*\*(?:Not Run|Skipped))?\s+[\d.]+ sec")
# The end of a test with its result ("Passed", "***Failed", "***Not Run").
CTEST_RESULT = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s*(.*?)\s+[\d.]+ sec")
CTEST_NOTE = re.compile(r"^(Unable to find executable|Failed test dependencies|Could not find executable|"
                        r"Resource spec file|Disabled)")


def outputs(log_text):
    """(ctest test, output lines) for each test of the log."""
    test, lines, inside = None, [], False
    for line in log_text.splitlines():
        start = TEST_START.match(line)
        if start:
            test, lines, inside = start.group(1), [], False
        elif line == "Output:":
            inside = True
        elif line == "<end of output>":
            if test is not None:
                yield test, lines
            test, inside = None, False
        elif inside and not line.startswith("------"):
            lines.append(line)


def gtest_skips(lines):
    """(case, reason) of each GoogleTest case that skipped."""
    case, reason, in_reason, found = None, [], False, []
    for line in lines:
        run = GTEST_RUN.match(line)
        skipped = GTEST_SKIPPED.match(line)
        if run:
            case, reason, in_reason = run.group(1), [], False
        elif skipped:
            # Its reason only when the case's own lines came before it (the
            # output of threads or children may come between).
            own = skipped.group(1) == case
            found.append((skipped.group(1), own and " ".join(part for part in reason if part) or "no reason given"))
            case, in_reason = None, False
        elif case and GTEST_SKIP_MARK.search(line):
            in_reason = True
        elif in_reason:
            reason.append(line.strip())
    return found


def qt_skips(lines):
    found = []
    for line in lines:
        skip = QT_SKIP.match(line)
        if skip:
            found.append((skip.group(1), skip.group(2).strip() or "no reason given"))
    return found


def counted_skips(lines):
    """The skipped cases the test programs counted themselves."""
    count = 0
    for line in lines:
        tally = GTEST_SKIP_COUNT.match(line) or QT_TOTALS.match(line)
        if tally:
            count += int(tally.group(1))
    return count


def not_run(ctest_text, last_lines):
    """(test, kind and reason) of the tests ctest itself did not run: its
    note printed just before the test's line, else the test's last line."""
    reasons, note = {}, ""
    for line in ctest_text.splitlines():
        progress = CTEST_PROGRESS.match(line)
        if progress:
            if progress.group(2):
                reasons[progress.group(1)] = note
            note = ""
        elif CTEST_NOTE.match(line):
            note = line.strip()
    found = []
    for line in ctest_text.splitlines():
        entry = CTEST_NOT_RUN.match(line)
        if entry:
            name, kind = entry.groups()
            why = reasons.get(name) or last_lines.get(name)
            found.append((name, f"{kind}: {why}" if why else kind))
    return found


def ran(ctest_text):
    """The tests ctest ran (their output is in the log), in the order it
    ended them."""
    names = []
    for line in ctest_text.splitlines():
        result = CTEST_RESULT.match(line)
        if result and not result.group(2).startswith(("***Not Run", "***Disabled", "Disabled")):
            names.append(result.group(1))
    return list(dict.fromkeys(names))


def summary(log_text, ctest_text):
    """(summary text, problems): the problems say why a skipped case may be
    missing from the summary."""
    lines, last_lines, problems, logged = [], {}, [], set()
    for test, output in outputs(log_text):
        logged.add(test)
        skips = gtest_skips(output) + qt_skips(output)
        for case, reason in skips:
            lines.append(f"  {test}: {case}: {reason}")
        counted = counted_skips(output)
        if counted > len(skips):
            problems.append(f"{test} counted {counted} skipped cases, the summary names {len(skips)}")
        printed = [line.strip() for line in output if line.strip()]
        if printed:
            last_lines[test] = printed[-1]
    unlogged = [test for test in ran(ctest_text) if test not in logged]
    if unlogged:
        problems.append(f"the output of {len(unlogged)} tests that ran is not in the log (was it rewritten "
                        f"during the run?): " + " ".join(unlogged))
    for test, reason in not_run(ctest_text, last_lines):
        lines.append(f"  {test}: {reason}")
    lines = list(dict.fromkeys(lines))
    text = f"test: {len(lines)} did not run (skipped or not run):\n" + "\n".join(lines) + "\n" if lines else ""
    return text, problems


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    log = Path(argv[1])
    log_text = log.read_text(errors="replace") if log.exists() else ""
    ctest_text = Path(argv[2]).read_text(errors="replace") if len(argv) == 3 and Path(argv[2]).exists() else ""
    text, problems = summary(log_text, ctest_text)
    sys.stdout.write(text)
    for problem in problems:
        print(f"test: the summary may miss skipped cases: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
