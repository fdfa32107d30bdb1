#!/usr/bin/env python3
"""Fails, naming each one, on any test of a build that ctest would run without a time limit,
without both of the media layer's dummy drivers (SDL_VIDEODRIVER=dummy and
SDL_AUDIODRIVER=dummy), or, unless it runs one of the test programs, without TMPDIR and
TEST_TMPDIR (googletest's) at the build folder's tmp/, as ctest itself lists them
(--show-only=json-v1). A test that hangs would hold the run for ever, one that opened a real
window or sound device would not run headless, and one whose temporary files went to the
machine's temporary folder would leave them there when killed. The test programs set both
variables themselves, to a folder of their own in the build folder's tmp/, before their
tests start (tests/support/ScratchFolder.h), and a test of theirs fails where they do not
(ProcessFolder.*). Run in a build folder, or as that build's ctest test "testlimits":

    tools/checktestlimits.py [CTEST]
"""
import contextlib
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile

DRIVERS = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
TEMPORARY_FOLDERS = ["TMPDIR", "TEST_TMPDIR"]
# The programs that set TEMPORARY_FOLDERS themselves, whatever ctest gives them.
SETTLING_PROGRAMS = {"quendrel_tests", "quendrel_soak"}


def environment_of(properties):
    """The variables ctest sets for the test: ENVIRONMENT, then ENVIRONMENT_MODIFICATION
    applied over it (only what the check needs: set and unset; any other operation leaves
    the variable unknown)."""
    variables = {}
    for entry in properties.get("ENVIRONMENT", []):
        name, _, value = entry.partition("=")
        variables[name] = value
    for entry in properties.get("ENVIRONMENT_MODIFICATION", []):
        name, _, change = entry.partition("=")
        operation, _, value = change.partition(":")
        if operation == "set":
            variables[name] = value
        else:
            variables.pop(name, None)
    return variables


def faults_of(test, build):
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    faults = []
    try:
        limited = float(properties.get("TIMEOUT", 0)) > 0
    except (TypeError, ValueError):
        limited = False
    if not limited:
        faults.append("no TIMEOUT")
    variables = environment_of(properties)
    for name, value in DRIVERS.items():
        if variables.get(name) != value:
            faults.append(f"{name} is not {value}")
    folder = os.path.join(build, "tmp")
    if any(os.path.basename(part) in SETTLING_PROGRAMS for part in test.get("command", [])):
        return faults
    for name in TEMPORARY_FOLDERS:
        value = variables.get(name)
        if value is None or os.path.realpath(value) != os.path.realpath(folder):
            faults.append(f"{name} is not {folder}")
    return faults


@contextlib.contextmanager
def held_folder(prefix):
    """A folder of this process's own in the temporary folder (TMPDIR, a build folder's tmp/
    under ctest), removed at the end: made under a shared flock on the temporary folder and
    held under one of its own while it is used, so that a run that empties the build folder's
    tmp/ as it takes its turn (tools/lock.sh) leaves it."""
    parent = tempfile.gettempdir()
    above = os.open(parent, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(above, fcntl.LOCK_SH)
        folder = tempfile.mkdtemp(prefix=prefix, dir=parent)
        held = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(held, fcntl.LOCK_SH | fcntl.LOCK_NB)
    finally:
        os.close(above)
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        os.close(held)


def listed_tests(ctest, build):
    """The build's tests as ctest lists them. ctest is run in a folder of its own that
    includes the build's test file, since even a listing rewrites Testing/ in the folder it
    runs in, and this runs while the build's own ctest is writing its log there."""
    with held_folder("checktestlimits-") as folder:
        with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as testfile:
            testfile.write(f'include("{os.path.join(build, "CTestTestfile.cmake")}")\n')
        listed = subprocess.run([ctest, "--show-only=json-v1"], cwd=folder, check=True,
                                capture_output=True, text=True).stdout
    return json.loads(listed).get("tests", [])


def main():
    ctest = sys.argv[1] if len(sys.argv) > 1 else "ctest"
    tests = listed_tests(ctest, os.getcwd())
    if not tests:
        print("checktestlimits: ctest lists no test here", file=sys.stderr)
        return 1
    failed = 0
    for test in tests:
        faults = faults_of(test, os.getcwd())
        if faults:
            print(f"checktestlimits: {test['name']}: {', '.join(faults)}", file=sys.stderr)
            failed += 1
    if failed:
        print(f"checktestlimits: {failed} of {len(tests)} tests lack them", file=sys.stderr)
        return 1
    print(f"checktestlimits: each of the {len(tests)} tests has a time limit, both drivers "
          "and its temporary folders in the build's tmp/ (the test programs set theirs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
