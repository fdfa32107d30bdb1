"""Names each test that a ctest run skipped, with its reason, from the run's JUnit file
(ctest --output-junit FILE): ctest says of a skipped test only that it was skipped, and
--output-on-failure prints nothing of it. The reason is the last line of the test's output
that starts "skipped:", as the scripts' tests say it; one that said none is named alone.

    python3 tools/skipped.py JUNIT_FILE

Prints nothing where the file is missing (the run ended before ctest wrote it) or nothing
was skipped.
"""
import sys
import xml.etree.ElementTree as ElementTree


def skipped_tests(path):
    """(name, reason) for each skipped test of the file, in its order; reason may be ""."""
    try:
        suite = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return []
    found = []
    for case in suite.iter("testcase"):
        if case.find("skipped") is None:
            continue
        said = case.findtext("system-out") or ""
        reasons = [line[len("skipped:"):].strip() for line in said.splitlines()
                   if line.startswith("skipped:")]
        found.append((case.get("name", "?"), reasons[-1] if reasons else ""))
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: python3 tools/skipped.py JUNIT_FILE", file=sys.stderr)
        return 2
    for name, reason in skipped_tests(sys.argv[1]):
        print(f"   skipped {name}: {reason}" if reason else f"   skipped {name}: no reason given")
    return 0


if __name__ == "__main__":
    sys.exit(main())
