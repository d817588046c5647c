#!/usr/bin/env python3
"""The embedding check (scripts/check-embedding.py) on windows and pictures
made here: an X server's window tree arranged by a small Xlib program
(built with the C compiler named by CC, default cc) and screenshots drawn by
ffmpeg. Run on an X server of its own (scripts/with-x-server.sh).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parent.parent / "check-embedding.py"
COMPILER = os.environ.get("CC") or "cc"

# Makes the windows, prints their ids ("name id" lines), then keeps them
# until its standard input closes.
WINDOWS_C = r"""
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>

static Window make(Display *d, Window parent, const char *cls, int mapped)
{
    Window w = XCreateSimpleWindow(d, parent, 10, 10, 200, 150, 0, 0, 0);
    XClassHint hint = {(char *)cls, (char *)cls};
    XSetClassHint(d, w, &hint);
    if (mapped)
        XMapWindow(d, w);
    return w;
}

int main(void)
{
    Display *d = XOpenDisplay(NULL);
    if (!d)
        return 1;
    Window root = DefaultRootWindow(d);
    Window host = make(d, root, "draxel-host", 1);
    Window frame = make(d, host, "control", 1);
    Window program = make(d, frame, "Vorla", 1);
    Window beside = make(d, root, "Vorla", 1);
    Window other = make(d, frame, "xterm", 1);
    Window unmapped = make(d, frame, "Vorla", 0);
    Window hidden_frame = make(d, host, "control", 0);
    Window in_hidden = make(d, hidden_frame, "Vorla", 1);
    XSync(d, False);
    printf("host %lu\nprogram %lu\nbeside %lu\nother %lu\nunmapped %lu\nin_hidden %lu\n", host, program, beside,
           other, unmapped, in_hidden);
    fflush(stdout);
    getchar();
    XCloseDisplay(d);
    return 0;
}
"""

GOOD = "the program's window is inside the host's and the screenshot shows the grid"


def ffmpeg_picture(path, source, filters=None):
    args = ["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source]
    if filters:
        args += ["-vf", filters]
    subprocess.run(args + ["-frames:v", "1", str(path)], check=True)


class EmbeddingCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="check-embedding-")
        root = Path(cls.scratch.name)
        source = root / "windows.c"
        source.write_text(WINDOWS_C, encoding="utf-8")
        subprocess.run([COMPILER, str(source), "-o", str(root / "windows"), "-lX11"], check=True)
        cls.windows = subprocess.Popen([str(root / "windows")], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       text=True)
        cls.ids = {}
        for _ in range(6):
            name, number = cls.windows.stdout.readline().split()
            cls.ids[name] = number
        # The program's grid: a picture of many colours; the host's own
        # background alone; the grid's thin lines on that background.
        cls.pictures = {"grid": root / "grid.png", "one colour": root / "one.png", "thin grid": root / "lines.png",
                        "empty": root / "empty.png", "missing": root / "missing.png"}
        ffmpeg_picture(cls.pictures["grid"], "testsrc2=s=320x200")
        ffmpeg_picture(cls.pictures["one colour"], "color=c=0x222222:s=320x200")
        ffmpeg_picture(cls.pictures["thin grid"], "color=c=0x222222:s=320x200", "drawgrid=w=40:h=40:t=1:c=0x3a3a3a")
        cls.pictures["empty"].write_bytes(b"")

    @classmethod
    def tearDownClass(cls):
        cls.windows.stdin.close()
        cls.windows.wait(timeout=20)
        cls.scratch.cleanup()

    def check(self, picture, host, program, by_environment=False):
        args = [sys.executable, str(CHECKER)]
        env = dict(os.environ)
        if by_environment:
            env.update(DRAXEL_SCREENSHOT=str(self.pictures[picture]), DRAXEL_HOST_WINDOW=host,
                       DRAXEL_PROGRAM_WINDOW=program)
        else:
            args += [str(self.pictures[picture]), host, program]
        result = subprocess.run(args, capture_output=True, text=True, env=env, timeout=60)
        return result.returncode, result.stdout + result.stderr

    def test_cases(self):
        ids = self.ids
        cases = [
            # what, picture, program window, the problem reported (None: passes)
            ("the program inside the host, the grid shown", "grid", ids["program"], None),
            ("the program's window beside the host", "grid", ids["beside"], "is not inside the host's window"),
            ("another program's window in the host", "grid", ids["other"], "is not the video program's"),
            ("the program's window unmapped", "grid", ids["unmapped"], "is not viewable (IsUnMapped)"),
            ("the program's window under an unmapped one", "grid", ids["in_hidden"], "is not viewable (IsUnviewable)"),
            ("no window of the program", "grid", "0", "the host holds no window of the program"),
            ("a window id that is no number", "grid", "none", "are not numbers"),
            ("the host's background alone", "one colour", ids["program"], "mostly one colour"),
            ("thin grid lines on the background", "thin grid", ids["program"], "mostly one colour"),
            ("an empty picture", "empty", ids["program"], "FAILED"),
            ("no picture", "missing", ids["program"], "FAILED"),
        ]
        for what, picture, program, problem in cases:
            with self.subTest(what):
                code, output = self.check(picture, ids["host"], program)
                if problem is None:
                    self.assertEqual(code, 0, output)
                    self.assertIn(GOOD, output)
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn(problem, output)
                    self.assertNotIn(GOOD, output)

    def test_ids_from_the_environment(self):
        # As the host runs it after its screenshot.
        code, output = self.check("grid", self.ids["host"], self.ids["program"], by_environment=True)
        self.assertEqual(code, 0, output)
        code, output = self.check("grid", self.ids["host"], self.ids["beside"], by_environment=True)
        self.assertEqual(code, 1, output)

    def test_thin_grid_has_too_few_colours(self):
        code, output = self.check("thin grid", self.ids["host"], self.ids["program"])
        self.assertEqual(code, 1, output)
        self.assertIn("colours: no grid with pictures", output)


if __name__ == "__main__":
    missing = [tool for tool in (COMPILER, "ffmpeg", "xwininfo", "xprop") if not shutil.which(tool)]
    if missing:
        sys.exit(f"check_embedding_test: missing {', '.join(missing)} (bash scripts/setup.sh installs them)")
    if not os.environ.get("DISPLAY"):
        sys.exit("check_embedding_test: no X display (run it through scripts/with-x-server.sh)")
    unittest.main()
