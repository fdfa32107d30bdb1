# Sourced by the scripts' tests: check NAME COMMAND... counts a check that passes, and says
# the name of one that fails; the test ends with `checks_end`, the closing count.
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
