#!/usr/bin/env bash
# The non-root test (tests/scripts/NonRootTest.sh) ended as a test run ends it: each
# section run under ctest as tools/test.sh runs it, in a step of tools/steps.sh, and there
# given Ctrl-C (SIGINT to the step's process group, which ctest dies of at once, leaving its
# test's output a pipe that no one reads) or killed with everything it started (SIGKILL to
# the group), at each of the moments that the non-root test names as it gets there and
# waits at, in turn: right after it has made its setuid sudo, while the player's set-up
# installs as root, and as it cleans up. While it waits there, nothing it made is to be seen
# from outside: no setuid file, no account of the player's, no change to the machine's
# account files. Once it has ended, nothing of it goes on or is left: no process of its
# namespaces or of the player's id, no setuid file in /tmp, /var/tmp, /dev/shm or the
# checkout, nothing of the player's in those folders, and the account files (/etc/passwd,
# group, shadow, gshadow and their backups) byte for byte as they were; and once it has
# been ended at each, the section passes when run again. Run as root, as the non-root test
# is; skipped (status 77) otherwise, and where that test is skipped. One section a ctest
# test:
#
#   bash tests/scripts/NonRootKilledTest.sh [SECTION...]
set -uo pipefail

# Listing the sections (run_sections --list) needs no root.
if [ "${1:-}" != --list ] && [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the non-root test that this one ends runs as root"
    exit 77
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/standins.sh"

# The machine's account files, as a line for each (what sha256sum makes of it).
accounts() {
    sha256sum /etc/{passwd,group,shadow,gshadow}{,-} 2>&1
}

# Whether there is no setuid file that was made or changed since the marker, in the
# temporary folders and the checkout, saying any there is. (One older than the test is
# none of its making.)
no_setuid_since() {
    local found
    found=$(find /tmp /var/tmp /dev/shm "$top" -xdev -perm -4000 -cnewer "$1" -print \
            2>/dev/null)
    [ -z "$found" ] || { echo "setuid: $found"; return 1; }
}

# Whether nothing in the temporary folders is the id's, as owner or group, saying the first
# few that are.
nothing_of() {
    local found
    found=$(find /tmp /var/tmp /dev/shm -xdev \( -uid "$1" -o -gid "$1" \) -print \
            2>/dev/null)
    [ -z "$found" ] || { echo "the player's: $(head -n 3 <<<"$found")"; return 1; }
}

# Whether no process has the id, as its user or its group (one that has ended but is not
# yet reaped too).
no_process_of() {
    ! pgrep -u "$1" >/dev/null && ! pgrep -U "$1" >/dev/null && ! pgrep -G "$1" >/dev/null
}

# Whether no process is in the mount namespace of that inode number, whose tmpfs goes with
# its last process. (stat fails for the processes that end meanwhile, and for any whose
# namespace it may not see: what it says of the others is read, whatever its status.)
namespace_gone() {
    ! grep -qx "$1" <(stat -L -c %i /proc/[0-9]*/ns/mnt 2>/dev/null)
}

# Whether the non-root test's run has got to the moment (and its step's process group is
# known), or has ended without.
reached_or_ended() {
    { grep -qx "$2" "$1/moments" && [ -s "$1/step" ]; } || [ -e "$1/ended" ]
}

# Runs the non-root test's section under ctest, in a step of tools/steps.sh, and once the
# test waits at the moment sends the signal to the step's process group; then checks that
# nothing of the test is left. killed_at SECTION MOMENT SIGNAL
killed_at() {
    local section=$1 moment=$2 signal=$3 dir=$work/$1-$2-$3 before id ns
    mkdir "$dir"
    before=$(accounts)
    touch "$dir/started"
    : > "$dir/moments"
    printf 'add_test(nonroot bash [[%s]] %s)\n' "$top/tests/scripts/NonRootTest.sh" \
        "$section" > "$dir/CTestTestfile.cmake"
    echo 'set_tests_properties(nonroot PROPERTIES SKIP_RETURN_CODE 77)' \
        >> "$dir/CTestTestfile.cmake"
    (. "$top/tools/steps.sh"
     step_started -C "$dir" env QUENDREL_TEST_MOMENTS=9 QUENDREL_TEST_HOLD="$moment" \
         ctest --output-on-failure
     echo "$step" > "$dir/step.new" && mv "$dir/step.new" "$dir/step"
     step_ended "$step"
     echo $? > "$dir/ended") > "$dir/said" 2>&1 9>> "$dir/moments" &
    local driver=$!
    check "$section gets to $moment" wait_for reached_or_ended "$dir" "$moment"
    if ! grep -qx "$moment" "$dir/moments"; then
        wait_ended "$section, ended before $moment, is done with" "$driver"
        if grep -q '\*\*\*Skipped' "$dir/said"; then
            echo "skipped: the non-root test is skipped here" \
                 "(bash $top/tests/scripts/NonRootTest.sh $section says why)"
            exit 77
        fi
        check "$section runs until it is ended" false
        cat "$dir/said"
        return
    fi
    read -r _ id ns < <(grep '^player ' "$dir/moments")
    check "$section names its player" [ -n "${id:-}" ]
    check "$section at $moment: the account files are as they were" \
        [ "$(accounts)" = "$before" ]
    check "$section at $moment: no account has the player's id" \
        bash -c "! getent passwd '$id' && ! getent group '$id'"
    check "$section at $moment: no setuid file of its making is to be seen" \
        no_setuid_since "$dir/started"
    kill -"$signal" -- "-$(cat "$dir/step")"
    local after="$section given SIG$signal at $moment"
    wait_ended "$after ends" "$driver"
    if [ -n "$ns" ]; then
        check "$after: nothing in its namespaces goes on" wait_for namespace_gone "$ns"
    fi
    check "$after: no process of the player's id is left" wait_for no_process_of "$id"
    check "$after: it went no further" [ "$(tail -n 1 "$dir/moments")" = "$moment" ]
    check "$after: no setuid file is left" no_setuid_since "$dir/started"
    check "$after: nothing of the player's id is left" nothing_of "$id"
    check "$after: the account files are as they were" [ "$(accounts)" = "$before" ]
    # A namespace that took no notice of the signal is ended here, through the step's
    # process group, which its first process is in for as long as it runs: with that
    # process the kernel ends the rest.
    [ -z "$ns" ] || namespace_gone "$ns" || kill -KILL -- "-$(cat "$dir/step")"
    [ $failed -eq 0 ] || cat "$dir/said" "$dir/moments"
}

# The section ended at each moment given with the signal given, in turn, each run after
# the one before it was ended; then the section runs whole again and passes.
# ended_at SECTION MOMENT SIGNAL [MOMENT SIGNAL...]
ended_at() {
    local section=$1
    shift
    while [ $# -ge 2 ]; do
        killed_at "$section" "$1" "$2"
        shift 2
    done
    bash "$top/tests/scripts/NonRootTest.sh" "$section" > "$work/$section-again.said" 2>&1
    check "$section passes when run again" [ $? -eq 0 ]
    [ $failed -eq 0 ] || cat "$work/$section-again.said"
}

# Each section given Ctrl-C right after the setuid sudo is made, while the player's set-up
# installs as root through it (in the sections that install), and as the test cleans up, its
# checks done; and everything killed at one of those moments.

# ---- tools/play.sh installing a game's package
section_play() {
    ended_at play sudo-made INT apt-install INT clean-up INT apt-install KILL
}

# ---- the ARM step installing a native tool
section_arm() {
    ended_at arm sudo-made INT apt-install INT clean-up INT sudo-made KILL
}

# ---- two set-ups at once, which install nothing
section_twice() {
    ended_at twice sudo-made INT clean-up INT clean-up KILL
}

# ---- a set-up told to end while it installs
section_interrupted() {
    ended_at interrupted sudo-made INT apt-install INT clean-up INT apt-install KILL
}

# ---- the scripts without sudo
section_no_sudo() {
    ended_at no_sudo sudo-made INT clean-up INT sudo-made KILL
}

run_sections "$@"
