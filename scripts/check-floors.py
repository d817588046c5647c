#!/usr/bin/env python3
"""Checks that no target links a target of a higher floor, that no
program's folder links another program's folder, and that no built program
or library has an empty or relative RUNPATH entry (the loader reads those
against the current folder, so a library planted there would be loaded).

  scripts/check-floors.py BUILD_DIR [ARCHITECTURE_MD]

The floors are the ```floors block of docs/architecture.md: one floor a line,
lowest first, "N name: folder folder …"; a target belongs to the floor of the
longest folder that holds it. The links come from BUILD_DIR/target-graph.tsv,
written by the configure step (cmake/TargetGraph.cmake).
"""
import re
import subprocess
import sys
from pathlib import Path

PROGRAMS = ("vorla", "draxel", "download", "serrow", "orlune")


def read_floors(md_path):
    text = Path(md_path).read_text(encoding="utf-8")
    block = re.search(r"```floors\n(.*?)```", text, re.S)
    if not block:
        sys.exit(f"check-floors: no ```floors block in {md_path}")
    floors = {}
    for line in block.group(1).splitlines():
        m = re.match(r"\s*(\d+)\s+[^:]*:\s*(.*)", line)
        if not m:
            continue
        for folder in m.group(2).split():
            floors[folder if folder == "." else folder.rstrip("/")] = int(m.group(1))
    return floors


def floor_of(folder, floors):
    if folder in ("", "."):
        # The top folder's own targets (build glue): "." in the block.
        return (".", floors["."]) if "." in floors else None
    best = None
    for prefix, level in floors.items():
        if folder == prefix or folder.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, level)
    return best


def program_of(folder):
    top = folder.split("/", 1)[0]
    return top if top in PROGRAMS else None


def read_graph(tsv_path):
    graph = {}
    for line in Path(tsv_path).read_text(encoding="utf-8").splitlines():
        name, folder, links = (line.split("\t") + ["", ""])[:3]
        items = []
        for item in links.split(";"):
            # $<LINK_ONLY:x> and other wrappers name the target inside.
            inner = re.sub(r"^\$<[A-Z_]+:(.*)>$", r"\1", item.strip())
            if inner and inner not in items:
                items.append(inner)
        graph[name] = (folder, items)
    return graph


def is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def search_paths(path):
    """The RUNPATH and RPATH entries of one ELF file (readelf -d)."""
    out = subprocess.run(["readelf", "-d", str(path)], capture_output=True, text=True).stdout
    entries = []
    for m in re.finditer(r"\((?:RUNPATH|RPATH)\)[^\[]*\[(.*)\]", out):
        entries.extend(m.group(1).split(":"))
    return entries


def unsafe_search_paths(build):
    """Every built program and library whose search path has an entry that
    is empty or relative; only absolute folders and $ORIGIN are safe."""
    problems = []
    for path in sorted(build.rglob("*")):
        if "CMakeFiles" in path.parts or not path.is_file() or path.is_symlink() or not is_elf(path):
            continue
        if path.suffix in (".o", ".a"):
            continue
        for entry in search_paths(path):
            if not (entry.startswith("/") or re.match(r"^(\$ORIGIN|\$\{ORIGIN\})(/|$)", entry)):
                shown = entry if entry else "(empty)"
                problems.append(f"{path.relative_to(build)}: RUNPATH entry {shown} is read against the current folder")
                break
    return problems


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = Path(sys.argv[1])
    md = sys.argv[2] if len(sys.argv) > 2 else Path(__file__).resolve().parent.parent / "docs/architecture.md"
    floors = read_floors(md)
    graph = read_graph(build / "target-graph.tsv")
    problems = []
    for name, (folder, links) in sorted(graph.items()):
        mine = floor_of(folder, floors)
        if mine is None:
            problems.append(f"{name} ({folder}): the folder is on no floor")
            continue
        for dep in links:
            if dep not in graph:
                continue  # outside the project (Qt, protobuf, …)
            dep_folder = graph[dep][0]
            theirs = floor_of(dep_folder, floors)
            if theirs is None:
                continue  # reported on its own line
            if theirs[1] > mine[1]:
                problems.append(f"{name} ({folder}, floor {mine[1]}) links {dep} ({dep_folder}, floor {theirs[1]})")
            a, b = program_of(folder), program_of(dep_folder)
            if a and b and a != b:
                problems.append(f"{name} ({folder}) links {dep} of another program's folder ({dep_folder})")
    for p in problems:
        print("check-floors:", p)
    paths = unsafe_search_paths(build)
    for p in paths:
        print("check-floors:", p)
    if problems:
        print(f"check-floors: {len(problems)} link(s) against the floors", file=sys.stderr)
    if paths:
        print(f"check-floors: {len(paths)} file(s) with an empty or relative RUNPATH entry", file=sys.stderr)
    if problems or paths:
        return 1
    print(f"check-floors: {len(graph)} targets, every link on its own floor or below; no relative RUNPATH entry")
    return 0


if __name__ == "__main__":
    sys.exit(main())
