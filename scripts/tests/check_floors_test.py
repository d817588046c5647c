#!/usr/bin/env python3
"""The floor check (scripts/check-floors.py) on small build folders made
here: a target graph, a floors block, and programs and libraries linked with
the C compiler named by CC (default cc) with the search paths under test.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parent.parent / "check-floors.py"
COMPILER = os.environ.get("CC") or "cc"

FLOORS = """\
# Floors
```floors
1 shared: platform public
2 bases: vorla/base vorla/engine/records download/engine
3 engine: vorla/engine
4 windows: vorla download
5 glue: .
```
"""

# What a clean run ends with.
CLEAN = "every link on its own floor or below; no relative RUNPATH entry"


def run_checker(build, floors_md):
    result = subprocess.run([sys.executable, str(CHECKER), str(build), str(floors_md)],
                            capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


class CheckerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="check-floors-")
        cls.root = Path(cls.scratch.name)
        cls.floors = cls.root / "architecture.md"
        cls.floors.write_text(FLOORS, encoding="utf-8")
        # Compiled once; each case only links.
        sources = {"main": "int main(void) { return 0; }\n", "lib": "int answer(void) { return 42; }\n"}
        for name, text in sources.items():
            source = cls.root / f"{name}.c"
            source.write_text(text, encoding="utf-8")
            subprocess.run([COMPILER, "-c", "-fPIC", str(source), "-o", str(cls.root / f"{name}.o")], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def setUp(self):
        self.made = 0

    def build_folder(self, rows):
        """A new build folder whose target graph has these (name, folder, links) rows."""
        self.made += 1
        build = self.root / f"{self.id().rsplit('.', 1)[-1]}-{self.made}"
        (build / "bin").mkdir(parents=True)
        graph = "".join(f"{name}\t{folder}\t{links}\n" for name, folder, links in rows)
        (build / "target-graph.tsv").write_text(graph, encoding="utf-8")
        return build

    def link(self, build, library, flags):
        """Links a program (or a shared library) into build/bin; its path there."""
        if library:
            out = build / "bin" / "libfixture.so"
            args = [COMPILER, "-shared", str(self.root / "lib.o"), "-o", str(out)]
        else:
            out = build / "bin" / "fixture"
            args = [COMPILER, str(self.root / "main.o"), "-o", str(out)]
        made = subprocess.run(args + flags, capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, f"{' '.join(args + flags)}: {made.stderr}")
        return out

    def test_search_paths(self):
        # Only absolute folders and the file's own folder ($ORIGIN) are safe:
        # the loader reads an empty or relative entry against the current folder.
        cases = [
            ("no search path", False, [], True),
            ("an absolute folder", False, ["-Wl,-rpath,/usr/lib/suite"], True),
            ("two absolute folders", False, ["-Wl,-rpath,/opt/a:/opt/b"], True),
            ("the file's own folder", False, ["-Wl,-rpath,$ORIGIN"], True),
            ("below the file's folder", False, ["-Wl,-rpath,$ORIGIN/../lib"], True),
            ("the braced origin", False, ["-Wl,-rpath,${ORIGIN}/lib"], True),
            ("an empty entry", False, ["-Wl,-rpath,"], False),
            ("an empty entry between two", False, ["-Wl,-rpath,/opt/a::/opt/b"], False),
            ("an empty entry at the end", False, ["-Wl,-rpath,/opt/a:"], False),
            ("a relative folder", False, ["-Wl,-rpath,lib"], False),
            ("the current folder", False, ["-Wl,-rpath,."], False),
            ("a name that starts as the origin", False, ["-Wl,-rpath,$ORIGINAL/lib"], False),
            ("a relative folder in the old RPATH", False, ["-Wl,--disable-new-dtags,-rpath,lib"], False),
            ("a relative folder of a library", True, ["-Wl,-rpath,lib"], False),
            ("the origin of a library", True, ["-Wl,-rpath,$ORIGIN"], True),
        ]
        for what, library, flags, safe in cases:
            with self.subTest(what):
                build = self.build_folder([("app", "vorla", "")])
                built = self.link(build, library, flags)
                code, output = run_checker(build, self.floors)
                if safe:
                    self.assertEqual(code, 0, output)
                    self.assertIn(CLEAN, output)
                else:
                    self.assertEqual(code, 1, output)
                    shown = built.relative_to(build)
                    self.assertIn(f"check-floors: {shown}: RUNPATH entry", output)

    def test_links_against_the_floors(self):
        cases = [
            ("a link to a lower floor", [("eng", "vorla/engine", "base"), ("base", "vorla/base", "")], None),
            ("a link on its own floor", [("eng", "vorla/engine", "part"), ("part", "vorla/engine/part", "")], None),
            ("a link to a higher floor", [("base", "vorla/base", "eng"), ("eng", "vorla/engine", "")],
             "base (vorla/base, floor 2) links eng (vorla/engine, floor 3)"),
            ("the longest folder decides",
             [("records", "vorla/engine/records", "eng"), ("eng", "vorla/engine", "records")],
             "records (vorla/engine/records, floor 2) links eng (vorla/engine, floor 3)"),
            ("a folder only named like one on a floor",
             [("eng", "vorla/engine", "tool"), ("tool", "vorla/engineering", "")],
             "eng (vorla/engine, floor 3) links tool (vorla/engineering, floor 4)"),
            ("a wrapped link", [("base", "vorla/base", "$<LINK_ONLY:eng>"), ("eng", "vorla/engine", "")],
             "base (vorla/base, floor 2) links eng (vorla/engine, floor 3)"),
            ("libraries outside the project", [("eng", "vorla/engine", "Qt5::Core;dl;$<LINK_ONLY:dl>")], None),
            ("a folder on no floor", [("odd", "elsewhere", "")], "odd (elsewhere): the folder is on no floor"),
            ("another program's folder", [("dl", "download", "eng"), ("eng", "vorla/engine", "")],
             "dl (download) links eng of another program's folder (vorla/engine)"),
            ("the top folder's glue", [("glue", "", "dl;app"), ("dl", "download", ""), ("app", "vorla", "")], None),
        ]
        for what, rows, problem in cases:
            with self.subTest(what):
                code, output = run_checker(self.build_folder(rows), self.floors)
                if problem is None:
                    self.assertEqual(code, 0, output)
                    self.assertIn(CLEAN, output)
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn(f"check-floors: {problem}\n", output)

    def test_every_problem_is_named_once(self):
        build = self.build_folder([("base", "vorla/base", "eng;$<LINK_ONLY:eng>"), ("eng", "vorla/engine", "")])
        self.link(build, False, ["-Wl,-rpath,lib:."])
        code, output = run_checker(build, self.floors)
        self.assertEqual(code, 1, output)
        self.assertEqual(output.count("links eng"), 1, output)
        self.assertEqual(output.count("check-floors: bin/fixture:"), 1, output)


if __name__ == "__main__":
    if not shutil.which(COMPILER):
        sys.exit(f"check_floors_test: no C compiler {COMPILER!r} (set CC)")
    unittest.main()
