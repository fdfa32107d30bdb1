#!/usr/bin/env python3
"""Fails, naming each one, on a section of the scripts' tests that ctest would not run: every
function section_NAME that bash has in tests/scripts/*Test.sh (run_sections --list) must be
the build's ctest test "scripts.TEST.NAME", and a script made of no sections the test
"scripts.TEST". A section that CMakeLists.txt misses would otherwise never run, and nobody
would know. Run in a build folder, or as that build's ctest test "scripts.sections":

    tools/checksections.py [CTEST]
"""
import glob
import os
import subprocess
import sys

from checktestlimits import listed_tests

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scripts")


def sections_of(script):
    """The script's sections as bash has them; none for a script that runs whole."""
    with open(script) as text:
        if "run_sections" not in text.read():
            return []
    listed = subprocess.run(["bash", script, "--list"], check=True, capture_output=True,
                            text=True).stdout
    return listed.split()


def main():
    ctest = sys.argv[1] if len(sys.argv) > 1 else "ctest"
    tests = {test["name"] for test in listed_tests(ctest, os.getcwd())}
    expected = set()
    for script in sorted(glob.glob(os.path.join(SCRIPTS, "*Test.sh"))):
        name = os.path.basename(script)[:-len("Test.sh")]
        sections = sections_of(script)
        expected |= {f"scripts.{name}.{s}" for s in sections} if sections else {f"scripts.{name}"}
    missing = sorted(expected - tests)
    for test in missing:
        print(f"checksections: no ctest test {test}: that section never runs", file=sys.stderr)
    if missing:
        return 1
    print(f"checksections: each of the {len(expected)} scripts' sections is a ctest test")
    return 0


if __name__ == "__main__":
    sys.exit(main())
