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
