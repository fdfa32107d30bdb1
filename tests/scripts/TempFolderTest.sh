#!/usr/bin/env bash
# What the tests do where no temporary folder is to be had (TMPDIR naming none, the build
# folder's tmp/ read-only), as root, in a throw-away copy of the machine (tools/sealed.sh):
# each scripts' test ends at once, before it writes anything, with one line that says where
# and why, and so do the game's own tests, and neither writes anything outside the checkout.
# And with the machine's temporary folders read-only, started by hand (none of TMPDIR,
# TEST_TMPDIR or the dummy drivers given), they pass, writing nothing outside the checkout:
# all they make goes in the build folder's tmp/. Run as root
# from a build folder (ctest runs it in build/); skipped (status 77) otherwise, or where the
# copy cannot be made. One section a ctest test:
#
#   bash tests/scripts/TempFolderTest.sh [SECTION...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$PWD
. "$top/tests/scripts/check.sh"
test_folder work
trap 'trap "" PIPE; rm -rf "${work:?}"' EXIT

# Whether the copy's report says that nothing was written outside the checkout, saying
# what was otherwise.
nothing_outside() {
    grep -qx 'sealed: nothing written outside the checkout' "$1" && return 0
    grep '^sealed: outside' "$1" | head -n 5
    return 1
}

# What the command said, its own lines alone.
own_lines() {
    grep -v '^sealed: ' "$1"
}

# Runs each scripts' test file given, with TMPDIR naming no folder, the first of its sections
# (its list is to be had only with a folder), one after another: each line it says is given
# as "NAME: LINE", then "NAME ended STATUS", NAME the file's without Test.sh.
read -r -d '' each_without_folder <<'EOF'
for file in "$@"; do
    name=${file##*/}
    name=${name%Test.sh}
    first=$(sed -n 's/^section_\([A-Za-z0-9_]*\)().*/\1/p' "$file" | head -n 1)
    env TMPDIR=/nonexistent bash "$file" $first 2>&1 | sed "s/^/$name: /"
    echo "$name ended ${PIPESTATUS[0]}"
done
EOF

# ---- each scripts' test but the non-root one (below), with TMPDIR naming no folder, and with
# none set and the build folder's tmp/ read-only. The files run in one copy, so that the
# section stays short on a busy machine; the copy names what any of them wrote outside the
# checkout.
section_scripts() {
    local file name said=$work/scripts.said status lines files=()
    for file in "$top"/tests/scripts/*Test.sh; do
        case ${file##*/} in
        TempFolderTest.sh | NonRootTest.sh) ;;
        *) files+=("$file") ;;
        esac
    done
    sealed "$said" bash -c "$each_without_folder" each "${files[@]}"
    [ $? -ne 77 ] || return 0
    for file in "${files[@]}"; do
        name=${file##*/}
        name=${name%Test.sh}
        status=$(sed -n "s/^$name ended //p" "$said")
        lines=$(sed -n "s/^$name: //p" "$said")
        check "$name, TMPDIR naming no folder, fails" [ "${status:-0}" != 0 ]
        check "$name, TMPDIR naming no folder, says in one line where and why" \
            grep -qx "FAILED: no folder for the test's own files could be made in /nonexistent: .*" \
            <<<"$lines"
        check "$name, TMPDIR naming no folder, says nothing else" \
            [ "$(wc -l <<<"$lines")" -eq 1 ]
    done
    check "with TMPDIR naming no folder, they write nothing outside the checkout" \
        nothing_outside "$said"
    [ $failed -eq 0 ] || cat "$said"
    # By hand, with TMPDIR unset, a scripts' test makes its folder in build/tmp/.
    said=$work/unset.said
    sealed "$said" --read-only "$top/build/tmp" env -u TMPDIR bash "$top/tests/scripts/SysrootTest.sh"
    status=$?
    [ $status -ne 77 ] || return 0
    check "with TMPDIR unset and build/tmp/ read-only, a test fails" [ $status -ne 0 ]
    check "with TMPDIR unset and build/tmp/ read-only, it says so" \
        grep -qx "FAILED: no folder for the test's own files could be made in $top/build/tmp: .*" \
        "$said"
    check "with TMPDIR unset and build/tmp/ read-only, it writes nothing outside the checkout" \
        nothing_outside "$said"
    [ $failed -eq 0 ] || cat "$said"
}

# ---- the non-root test, with TMPDIR naming no folder: its temporary folder is a tmpfs of
# its own namespaces', which it always has, so it passes, writing nothing outside the checkout
section_scripts_non_root() {
    local said=$work/non-root.said status
    sealed "$said" bash -c "$each_without_folder" each "$top/tests/scripts/NonRootTest.sh"
    [ $? -ne 77 ] || return 0
    status=$(sed -n "s/^NonRoot ended //p" "$said")
    check "NonRoot, TMPDIR naming no folder, passes in its own" [ "$status" = 0 ]
    check "NonRoot, TMPDIR naming no folder, writes nothing outside the checkout" \
        nothing_outside "$said"
    [ $failed -eq 0 ] || cat "$said"
}

# A test program started by hand has none of what ctest gives a test and the program sets
# for itself: the temporary folders and the dummy drivers.
by_hand=(env -u TMPDIR -u TEST_TMPDIR -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER)

# Whether the build folder the test runs from has the game's test programs: skips the
# section otherwise.
has_programs() {
    [ -x "$build/quendrel_tests" ] && [ -x "$build/quendrel_framebench" ] && return 0
    skip_section "no test programs in $build: run it from a build folder, as ctest does"
    return 1
}

# ---- the game's own tests started by hand, with the build folder's tmp/ read-only: they
# end at once, saying where and why, and write nothing anywhere
section_cpp() {
    has_programs || return 0
    local said=$work/cpp.said status
    sealed "$said" --read-only "$build/tmp" "${by_hand[@]}" ./quendrel_tests
    status=$?
    [ $status -ne 77 ] || return 0
    check "the tests with the build folder's tmp/ read-only fail" [ $status -eq 1 ]
    check "they say in one line where and why" \
        [ "$(own_lines "$said")" = "cannot make $build/tmp/quendrel_tests-XXXXXX: Read-only file system" ]
    check "they write nothing outside the checkout" nothing_outside "$said"
    [ $failed -eq 0 ] || cat "$said"
}

# Runs the command, started by hand in the build folder, with /tmp, /var/tmp and /dev/shm
# read-only: it passes and writes nothing outside the checkout. PROGRAM names it in the
# checks. passes_by_hand PROGRAM COMMAND
passes_by_hand() {
    has_programs || return 0
    local said=$work/read-only.said status
    sealed "$said" "${by_hand[@]}" bash -c "$2"
    status=$?
    [ $status -ne 77 ] || return 0
    check "$1 passes" [ $status -eq 0 ]
    check "$1 writes nothing outside the checkout" nothing_outside "$said"
    [ $failed -eq 0 ] || cat "$said"
}

# ---- with /tmp, /var/tmp and /dev/shm read-only, started by hand, the game's tests that
# make trees, themes and shipped trees (a death test's child among them) and a fuzz reader
# pass, and write nothing outside the checkout; and so do the frame benchmark and a scripts'
# test, in sections of their own, so that each stays short on a busy machine
section_read_only_temp() {
    local tests='BubbleTest.*:LogDeathTest.*:ShippedData.*:ThemeAudio.*:Rows/ScratchTree.*'
    tests+=':ScratchTreeDeathTest.*:Readers/FuzzCorpusTest.*/0*'
    passes_by_hand "the game's tests" "./quendrel_tests --gtest_brief=1 --gtest_filter='$tests'"
}
section_read_only_temp_bench() {
    passes_by_hand "the frame benchmark" "./quendrel_framebench --frames 20"
}
section_read_only_temp_script() {
    passes_by_hand "a scripts' test" "bash \"$top/tests/scripts/SysrootTest.sh\""
}

run_sections "$@"
