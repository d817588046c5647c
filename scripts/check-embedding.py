#!/usr/bin/env python3
"""Checks that the video program is inside its host, as a user would see it.

Run by draxel-host after a screenshot (--after-screenshot), with the
picture's file and the window ids in DRAXEL_SCREENSHOT, DRAXEL_HOST_WINDOW
and DRAXEL_PROGRAM_WINDOW; or by hand with the same as arguments:

    check-embedding.py [SCREENSHOT HOST_WINDOW PROGRAM_WINDOW]

From the X server's window tree (xwininfo, xprop): the program's window is
the video program's main window, a descendant of the host's window, and
viewable (mapped, and its ancestors too). From the picture (decoded by
ffmpeg): the host's window shows the program's grid, not mostly one colour
(the host's own background). Prints what it found; exit status 0 when all holds.
"""
import collections
import os
import re
import subprocess
import sys

# A host without the program shows its own background (its window's, or
# the control's, rgb(34, 34, 34)) in nearly all of its picture; the grid's
# most common colour (its bars and borders) covers far less.
MAX_ONE_COLOUR_SHARE = 0.5
# The grid's bars, borders and pictures.
MIN_COLOURS = 64
# Each step's bound, for a busy machine: the X server answers a query at once
# and ffmpeg decodes one picture in about a second. The program's window sits
# a few windows below the host's (the control's container and the host's
# own); a longer walk up is no embedding. In all at most ten queries and one
# picture: 60 s, which the host's bound for the check takes in.
X_QUERY_SECONDS = 5
DECODE_SECONDS = 10
MAX_ANCESTORS = 8


def run(args, seconds=X_QUERY_SECONDS):
    out = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=seconds)
    if out.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(args), out.stderr.decode(errors="replace").strip()))
    return out.stdout


def window_info(window):
    text = run(["xwininfo", "-children", "-id", str(window)]).decode(errors="replace")
    parent = re.search(r"Parent window id: (0x[0-9a-f]+)", text)
    root = re.search(r"Root window id: (0x[0-9a-f]+)", text)
    return int(parent.group(1), 16) if parent else 0, int(root.group(1), 16) if root else 0


def map_state(window):
    text = run(["xwininfo", "-id", str(window)]).decode(errors="replace")
    state = re.search(r"Map State: (\w+)", text)
    return state.group(1) if state else "unknown"


def check_tree(host, program):
    problems = []
    wm_class = run(["xprop", "-id", str(program), "WM_CLASS"]).decode(errors="replace").strip()
    if '"Vorla"' not in wm_class:
        problems.append("window 0x%x is not the video program's (%s)" % (program, wm_class))
    chain = []
    window = program
    while True:
        parent, root = window_info(window)
        if not parent or parent == root:
            break
        chain.append(parent)
        window = parent
        if parent == host or len(chain) >= MAX_ANCESTORS:
            break
    path = " < ".join("0x%x" % w for w in [program] + chain)
    if host not in chain:
        problems.append("the program's window 0x%x is not inside the host's window 0x%x (its ancestors: %s)" %
                        (program, host, path if chain else "the root alone"))
    state = map_state(program)
    if state != "IsViewable":
        problems.append("the program's window 0x%x is not viewable (%s)" % (program, state))
    print("window tree: %s, %s" % (path, state))
    return problems


def check_picture(path):
    raw = run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
              DECODE_SECONDS)
    pixels = len(raw) // 3
    if pixels == 0:
        return ["the screenshot %s holds no picture" % path]
    counts = collections.Counter(raw[i:i + 3] for i in range(0, pixels * 3, 3))
    colour, most = counts.most_common(1)[0]
    share = most / pixels
    rgb = "rgb(%d, %d, %d)" % tuple(colour)
    print("screenshot: %d pixels, %d colours, the most common %s in %.1f %% of them" %
          (pixels, len(counts), rgb, 100.0 * share))
    problems = []
    if share > MAX_ONE_COLOUR_SHARE:
        problems.append("the screenshot is mostly one colour, the host's own background (%s, %.0f %%), "
                        "not the grid" % (rgb, 100.0 * share))
    if len(counts) < MIN_COLOURS:
        problems.append("the screenshot has %d colours: no grid with pictures" % len(counts))
    return problems


def main():
    if len(sys.argv) == 4:
        shot, host, program = sys.argv[1], sys.argv[2], sys.argv[3]
    elif len(sys.argv) == 1:
        shot = os.environ.get("DRAXEL_SCREENSHOT", "")
        host = os.environ.get("DRAXEL_HOST_WINDOW", "")
        program = os.environ.get("DRAXEL_PROGRAM_WINDOW", "")
    else:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        host_id, program_id = int(host, 0), int(program, 0)
    except ValueError:
        print("check-embedding: FAILED: window ids %r and %r are not numbers" % (host, program))
        return 1
    problems = []
    try:
        if program_id == 0:
            problems.append("the host holds no window of the program")
        else:
            problems += check_tree(host_id, program_id)
        problems += check_picture(shot)
    except subprocess.TimeoutExpired as error:
        problems.append("%s took longer than its bound of %d s" % (" ".join(error.cmd), error.timeout))
    except (RuntimeError, OSError) as error:
        problems.append(str(error))
    for problem in problems:
        print("check-embedding: FAILED: " + problem)
    if not problems:
        print("check-embedding: the program's window is inside the host's and the screenshot shows the grid")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
