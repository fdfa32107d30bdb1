#!/usr/bin/env python3
"""Refuses any include of the project's own headers that does not name its folder from the
repository root, or that reaches a room above the file's own: frame/ at the bottom, world/
and widgets/ on frame/, screens/ on both, editor/ on all. The tests, the benchmarks, the
fuzz targets and main.cpp stand over every room.

    tools/checklayers.py [ROOT]
"""
import os
import re
import subprocess
import sys

ROOMS = ["frame", "world", "widgets", "screens", "editor"]
BELOW = {
    "frame": {"frame"},
    "world": {"frame", "world"},
    "widgets": {"frame", "widgets"},
    "screens": {"frame", "world", "widgets", "screens"},
    "editor": set(ROOMS),
}
TOP = set(ROOMS) | {"tests", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')


def sources(root):
    listed = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", "*.cpp", "*.h"],
        cwd=root, check=True, capture_output=True, text=True).stdout.split()
    return [name for name in listed if os.path.exists(os.path.join(root, name))]


def faults(root, name):
    room = name.split("/")[0] if "/" in name else "top"
    allowed = BELOW.get(room, TOP)
    with open(os.path.join(root, name), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, header = match.groups()
            exists = os.path.isfile(os.path.join(root, header))
            # A name in angle brackets is the project's only if it resolves from the root.
            if bracket == "<" and not exists:
                continue
            folder = header.split("/")[0]
            if "/" not in header or ".." in header.split("/") or not exists:
                yield "%s:%d: include \"%s\" does not name its folder from the root" % (
                    name, number, header)
            elif folder not in allowed:
                yield "%s:%d: include \"%s\" reaches from %s/ up into %s/" % (
                    name, number, header, room, folder)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = [fault for name in sources(root) for fault in faults(root, name)]
    for fault in found:
        print(fault)
    if found:
        return 1
    print("every include names its folder and none reaches upward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
