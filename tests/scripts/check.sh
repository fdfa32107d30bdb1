# Sourced by the scripts' tests: check NAME COMMAND... counts a check that passes, and says
# the name of one that fails; the test ends with `checks_end`, the closing count, or with
# `run_sections`.
# writers_only_umask, for a build/tmp/ that a test run by hand makes.
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/lock.sh"
passed=0
failed=0
check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}
checks_end() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# run_sections [NAME...]: runs the test's sections named (every one when none is), each a
# function section_NAME of its own that sets up what it checks, then the closing count.
# CMakeLists.txt makes each section a ctest test of its own, "scripts.TEST.NAME", so that
# each stays short on a busy machine. run_sections --list says the sections' names, as bash
# has them, one a line (tools/checksections.py holds them against ctest's tests).
run_sections() {
    local names=("$@") name
    if [ "${1:-}" = --list ]; then
        declare -F | sed -n 's/^declare -f section_//p'
        exit 0
    fi
    [ ${#names[@]} -gt 0 ] || names=($(declare -F | sed -n 's/^declare -f section_//p'))
    sections_asked=("${names[@]}")
    for name in "${names[@]}"; do
        if ! declare -F "section_$name" >/dev/null; then
            echo "no section $name in this test"
            return 2
        fi
        echo "== $name"
        "section_$name"
    done
    checks_end
}

# Ends the section as skipped, saying why (the machine cannot give what it needs): with
# status 77 where it is the one section run (as ctest runs each), else the caller returns
# and the next section goes on.
sections_asked=()
skip_section() {
    echo "skipped: $1"
    [ ${#sections_asked[@]} -ne 1 ] || exit 77
}

# test_folder NAME: a new folder for the test's own files, into the variable NAME. It is made
# in $TMPDIR, which ctest sets to the build folder's tmp/, or, in a test run by hand without
# it, in the checkout's build/tmp/. The test removes it at its end. It holds the folder with a
# shared flock for its life (and so does all it starts, which inherits the descriptor), having
# made it while it held one on the folder it is made in: the run that empties a build
# folder's tmp/ as it takes the folder's turn (tools/lock.sh) leaves a held folder alone, and
# removes the folder of a test killed outright, whose lock went with it. Where no folder can
# be made (TMPDIR naming none, a full disk), the test ends there, before it has written
# anything, saying where and why: a test that went on would write through a path that had
# lost its folder, at the root of the file system.
test_folder() {
    local parent=${TMPDIR:-} made parent_fd folder_fd
    if [ -z "$parent" ]; then
        parent=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/tmp
        if [ -d "${parent%/tmp}" ] && [ ! -d "$parent" ]; then
            (umask "$(writers_only_umask)" && mkdir -p "$parent")
        fi
    fi
    if ! { exec {parent_fd}<"$parent"; } 2>/dev/null; then
        made=$( (: <"$parent") 2>&1)
        echo "FAILED: no folder for the test's own files could be made in $parent: ${made##*: }"
        exit 1
    fi
    flock -s "$parent_fd"
    if ! made=$(mktemp -d "$parent/quendrel-scripts.XXXXXX" 2>&1) || [ ! -d "$made" ]; then
        echo "FAILED: no folder for the test's own files could be made in $parent: ${made##*: }"
        exit 1
    fi
    exec {folder_fd}<"$made"
    flock -s "$folder_fd"
    exec {parent_fd}<&-
    printf -v "$1" %s "$made"
}

# sealed FILE ARGUMENT...: tools/sealed.sh with the arguments, from the current folder, its
# output into FILE; returns its status. A machine that cannot make the throw-away copy skips
# the section (return 77). One still going after the tests' wait limit is killed with its copy
# (status 137): each command given it is to end at once.
sealed() {
    local said=$1 status=0
    shift
    timeout -s KILL "${QUENDREL_TEST_WAIT_SECONDS:-300}" \
        bash "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/sealed.sh" "$@" \
        > "$said" 2>&1 || status=$?
    if [ $status -eq 77 ] && grep -q '^skipped: ' "$said"; then
        skip_section "$(grep -m 1 '^skipped: ' "$said" | sed 's/^skipped: //')"
        return 77
    fi
    return $status
}
