# Sourced by the scripts' tests: check NAME COMMAND... counts a check that passes, and says
# the name of one that fails; the test ends with `checks_end`, the closing count, or with
# `run_sections`.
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

# test_folder NAME: a new folder for the test's own files, in $TMPDIR (/tmp unless set) and
# named for the test's user (quendrel-scripts-UID-XXXXXX), into the variable NAME. The test
# removes it at its end; one killed outright (SIGKILL, a time-out's kill) cannot, so making
# a new one first clears those of the user's that no test uses any more. The sign is the
# kernel's: the test holds a lock on the folder's .in-use, and so does everything it starts,
# until the last of them has ended, however they end; a folder whose lock no one holds is a
# dead test's. (A process number would not do: a test in a process namespace of its own
# sees no other test's, and a dead test's may be another process's by now.) The lock is
# taken before .in-use has its name, so that no folder is ever seen unheld while in use.
# Only real folders of the user's own are cleared, not followed through a link nor past
# their own file system.
test_folder() {
    local me tree fd
    me=$(id -u)
    for tree in "${TMPDIR:-/tmp}/quendrel-scripts-$me-"*; do
        [ -d "$tree" ] && [ ! -L "$tree" ] && [ -f "$tree/.in-use" ] || continue
        [ "$(stat -c %u -- "$tree" 2>/dev/null)" = "$me" ] || continue
        flock -n -x "$tree/.in-use" true 2>/dev/null || continue
        rm -rf --one-file-system -- "$tree" 2>/dev/null
    done
    printf -v "$1" %s "$(mktemp -d --tmpdir "quendrel-scripts-$me-XXXXXX")"
    exec {fd}>"${!1}/.in-use.new"
    flock -s "$fd"
    mv "${!1}/.in-use.new" "${!1}/.in-use"
}
