#!/usr/bin/env bash
# The non-root test (tests/scripts/NonRootTest.sh) ended as a test run ends it: a section run
# under ctest as tools/test.sh runs it, in a step of tools/steps.sh, and there ended as that
# script ends it on Ctrl-C (end_steps: the step's guard's TERM to its group, of which ctest dies
# at once, leaving its test's output a pipe that no one reads, then KILL for whatever takes
# no notice) or killed with everything (SIGKILL to the script and the step's group), at the
# moments that the non-root test names as it gets there and waits at: right after it has
# made its setuid sudo, while the player's set-up installs as root through it, and as it
# cleans up; and the test's own process, unshare, killed alone, as ctest's time limit kills
# a test. While it waits there, nothing it made is to be seen from outside: no setuid file,
# no file or account of the player's, no change to the machine's account files. Once it has
# ended, nothing of it goes on or is left: no process of its namespaces or of the player's
# id, on the machine's file systems no setuid file made since it started and no file of the
# player's, and the account files (/etc/passwd, group, shadow, gshadow and their backups)
# byte for byte as they were; and once it has been ended at each, the section passes when
# run again. Run by a user who is not root, the non-root test is skipped, saying why. Run as
# root, as the non-root test is; skipped (status 77) otherwise, and where that test is
# skipped. One section a ctest test:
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

# The file systems searched for what the test makes: the root's, and that of each temporary
# folder and of the checkout where it is one of its own (a tmpfs /tmp, a /home apart), each
# once. Each search stays on its own (-xdev): the kernel's views of itself, /proc and /sys,
# hold no file that anyone made. The list into searched: search_roots CHECKOUT
search_roots() {
    local root device devices=" "
    searched=()
    for root in / /tmp /var/tmp /dev/shm /run "$1"; do
        device=$(stat -c %d -- "$root" 2>/dev/null) || continue
        [[ $devices == *" $device "* ]] && continue
        devices+="$device "
        searched+=("$root")
    done
}
search_roots "$top"

# What the search finds: each setuid file made or changed since MARKER was last modified,
# as "setuid PATH", and each file that one of the ids owns or has as its group, as "player
# PATH". found_since MARKER [ID...]
found_since() {
    local marker=$1 ids=() id
    shift
    for id in "$@"; do
        ids+=(-o -uid "$id" -o -gid "$id")
    done
    find "${searched[@]}" -xdev \
        \( -perm -4000 -cnewer "$marker" -printf 'setuid %p\n' \) \
        -o \( -false "${ids[@]}" \) -printf 'player %p\n' 2>/dev/null
}

# Checks that nothing of the section's runs so far is to be seen there, at WHEN: no setuid
# file made or changed since the section began (one older is none of its making), and no
# file of their players' ids, as owner or group. What one run left is seen at the next one's
# moment, and what the last left once the section is through; one search for both, as the
# machine's file systems hold many files. nothing_seen WHEN
touch "$work/began"
player_ids=()
looked_at=()
nothing_seen() {
    local found
    found=$(found_since "$work/began" "${player_ids[@]}")
    check "$1: no setuid file of its making is to be seen" \
        nothing_in setuid "$(sed -n 's/^setuid //p' <<<"$found")"
    check "$1: no file of its players' is to be seen" \
        nothing_in "the players'" "$(sed -n 's/^player //p' <<<"$found")"
}

# Whether the list is empty, saying the first few it holds: nothing_in WHAT LIST
nothing_in() {
    [ -z "$2" ] || { echo "$1: $(head -n 3 <<<"$2")"; return 1; }
}

# Whether no process has the id, as its user or its group (one that has ended but is not
# yet reaped too).
no_process_of() {
    ! pgrep -u "$1" >/dev/null && ! pgrep -U "$1" >/dev/null && ! pgrep -G "$1" >/dev/null
}

# Whether the process group has gone. The step's group holds the non-root test's unshare and
# the first process of its namespaces (ctest runs its test in its own group): with that
# process the kernel ends every other of the namespaces, and is not through with it until it
# has reaped them all; the mount namespace, and its tmpfs, go with the last of them and
# unshare. While any process of a group is there, its number is given to no other process or
# group (the sign tools/steps.sh reads too), where a namespace's inode number is given to the
# next namespace made as soon as it is free.
group_gone() {
    ! kill -0 -- "-$1" 2>/dev/null
}

# Whether a process of the group is in a process namespace other than this test's: the group
# holds the namespaces, so that its going is a sign of theirs.
holds_namespace() {
    local mine ns p
    mine=$(readlink /proc/self/ns/pid)
    for p in $(pgrep -g "$1"); do
        ns=$(readlink "/proc/$p/ns/pid" 2>/dev/null) && [ "$ns" != "$mine" ] && return 0
    done
    return 1
}

# Whether the non-root test's run has got to the moment (and its step's process is known),
# or has ended without.
reached_or_ended() {
    { grep -qx "$2" "$1/moments" && [ -s "$1/step" ]; } || [ -e "$1/ended" ]
}

# Runs the non-root test's section in a step of tools/steps.sh, under ctest, and once the
# test waits at the moment ends it there as HOW says: ctrl-c, as tools/test.sh's Ctrl-C does
# (the step's driver, a script that sources tools/steps.sh with INT at its default as from a
# terminal, given INT), kill (SIGKILL to the driver and the step's group), or unshare (the
# section run as the step's command itself, not under ctest, and SIGKILL to that command's
# process, the test's unshare, alone); then checks that nothing of the test is left.
# killed_at SECTION MOMENT HOW
killed_at() {
    local section=$1 moment=$2 how=$3 dir=$work/$1-$2-$3 before id step driver after gone
    local command=(ctest --output-on-failure)
    mkdir "$dir"
    before=$(accounts)
    : > "$dir/moments"
    if [ "$how" = unshare ]; then
        command=(bash "$top/tests/scripts/NonRootTest.sh" "$section")
    else
        printf 'add_test(nonroot bash [[%s]] %s)\n' "$top/tests/scripts/NonRootTest.sh" \
            "$section" > "$dir/CTestTestfile.cmake"
        echo 'set_tests_properties(nonroot PROPERTIES SKIP_RETURN_CODE 77)' \
            >> "$dir/CTestTestfile.cmake"
    fi
    env --default-signal=INT bash -c '. "$0/tools/steps.sh"
        dir=$1
        shift
        step_started -C "$dir" "$@"
        echo "$step" > "$dir/step.new" && mv "$dir/step.new" "$dir/step"
        step_ended "$step"
        echo $? > "$dir/ended"' "$top" "$dir" \
        env QUENDREL_TEST_MOMENTS=9 QUENDREL_TEST_HOLD="$moment" "${command[@]}" \
        > "$dir/said" 2>&1 9>> "$dir/moments" &
    driver=$!
    check "$section gets to $moment" wait_for reached_or_ended "$dir" "$moment"
    if ! grep -qx "$moment" "$dir/moments"; then
        wait_ended "$section, ended before $moment, is done with" "$driver"
        if grep -q '\*\*\*Skipped\|^skipped:' "$dir/said"; then
            echo "skipped: the non-root test is skipped here" \
                 "(bash $top/tests/scripts/NonRootTest.sh $section says why)"
            exit 77
        fi
        check "$section runs until it is ended" false
        cat "$dir/said"
        return
    fi
    step=$(cat "$dir/step")
    read -r _ id < <(grep '^player ' "$dir/moments")
    check "$section names its player" [ -n "${id:-}" ]
    [ -z "${id:-}" ] || player_ids+=("$id")
    check "$section at $moment: its namespaces are in the step's process group" \
        holds_namespace "$step"
    check "$section at $moment: the account files are as they were" \
        [ "$(accounts)" = "$before" ]
    check "$section at $moment: no account has the player's id" \
        bash -c "! getent passwd '$id' && ! getent group '$id'"
    # What is to be seen at a moment is the same however the run is then ended, and what is
    # there right after the sudo is made is there still while apt installs through it: the
    # machine is searched once a moment, from apt-install on.
    if [ "$moment" != sudo-made ] && [[ " ${looked_at[*]:-} " != *" $moment "* ]]; then
        looked_at+=("$moment")
        nothing_seen "$section at $moment"
    fi
    case $how in
    ctrl-c)
        after="$section ended by Ctrl-C at $moment"
        kill -INT "$driver" ;;
    kill)
        after="$section killed outright at $moment"
        # The group is signalled only while it is seen: once it has gone, its number may be
        # another's.
        kill -KILL "$driver"
        if ! group_gone "$step"; then
            kill -KILL -- "-$step"
        fi ;;
    unshare)
        after="$section, its unshare killed alone at $moment"
        # The step's command is its guard's one child.
        kill -KILL "$(pgrep -P "$step")" ;;
    esac
    wait_ended "$after: the run ends" "$driver"
    [ "$how" != ctrl-c ] || check "$after ends with Ctrl-C's status" [ "$ended" = 130 ]
    gone=0
    wait_for group_gone "$step" && gone=1
    check "$after: nothing of its namespaces goes on" [ $gone -eq 1 ]
    check "$after: no process of the player's id is left" wait_for no_process_of "$id"
    check "$after: it went no further" [ "$(tail -n 1 "$dir/moments")" = "$moment" ]
    check "$after: the account files are as they were" [ "$(accounts)" = "$before" ]
    # Namespaces that go on all the same, past the wait for their going, are ended here,
    # through the step's group, which their first process is in for as long as it runs. A
    # group that the wait saw go is not looked at again: its number may be another's by now.
    if [ $gone -eq 0 ] && ! group_gone "$step"; then
        kill -KILL -- "-$step"
    fi
    [ $failed -eq 0 ] || cat "$dir/said" "$dir/moments"
}

# The section ended at each moment in the way given, in turn, each run after the one before
# it was ended; then the section runs whole again and passes.
# ended_at SECTION MOMENT HOW [MOMENT HOW...]
ended_at() {
    local section=$1 again
    shift
    while [ $# -ge 2 ]; do
        killed_at "$section" "$1" "$2"
        shift 2
    done
    bash "$top/tests/scripts/NonRootTest.sh" "$section" > "$work/$section-again.said" 2>&1 &
    again=$!
    wait_ended "$section, run again, ends" "$again"
    check "$section passes when run again" [ "$ended" = 0 ]
    # One that goes on is ended with its namespaces: the job is the test's unshare by then,
    # which takes their first process with it. One that ended since the wait's last look is
    # not signalled: once reaped, its number is free for any new process.
    if [ "$ended" = none ]; then
        job_ended "$again" || kill -KILL "$again"
        wait "$again"
    fi
    nothing_seen "$section, ended at each moment and run again"
    [ $failed -eq 0 ] || cat "$work/$section-again.said"
}

# What is ended where. What keeps the non-root test's player and setuid sudo from outliving
# it is the one wrapper that each of its sections runs in (its last branch, which runs the
# test again in namespaces of its own, and --isolated, their first process, which writes
# the moments): what a section runs inside them differs, but none of it reaches past them. So
# one section, the README's first command, which gets to every moment (it installs through
# the sudo), is ended at each as Ctrl-C ends it, and (a section of its own) killed outright
# while root's apt runs through the sudo, the moment when most of the test runs; ending the
# other sections, or this one at more moments, would repeat the same checks of the same
# wrapper.

# ---- tools/play.sh installing a game's package, ended as Ctrl-C ends it at each moment (two
# sections, so that each stays short on a busy machine)
section_play() {
    ended_at play sudo-made ctrl-c apt-install ctrl-c clean-up ctrl-c
}

# ---- tools/play.sh installing a game's package, killed outright while root's apt runs
section_play_killed() {
    ended_at play apt-install kill
}

# ---- the test's own process, unshare, killed alone, as ctest's time limit kills a test,
# while the player's set-up installs as root: the namespaces end with it, though nothing
# signals them
section_unshare_killed() {
    killed_at play apt-install unshare
    nothing_seen "play, its unshare killed alone"
}

# ---- run by a user who is not root, the non-root test is skipped, with status 77, saying
# why: it can neither make its namespaces nor give its player an id
section_not_root() {
    local user folder=$work/not-root
    user=$(unlisted_id 47000)
    # The test's own file, byte for byte, where that user may read it: the checkout may sit
    # in root's home.
    mkdir -m 755 "$folder"
    chmod 711 "$work"
    cp "$top/tests/scripts/NonRootTest.sh" "$folder/"
    (cd "$folder" && exec setpriv --reuid="$user" --regid="$user" --clear-groups \
         bash NonRootTest.sh play) > "$folder/said" 2>&1 &
    wait_ended "the non-root test run by a user who is not root ends" $!
    check "it is skipped, with status 77" [ "$ended" = 77 ]
    check "it says so: it runs as root" grep -qx 'skipped: .*runs as root.*' "$folder/said"
    check "it says nothing else" [ "$(wc -l < "$folder/said")" -eq 1 ]
    [ $failed -eq 0 ] || cat "$folder/said"
}

# ---- the search for what the test leaves looks on every file system it names: in a root
# of its own, made in mount namespaces of this test's own, where /, /tmp, /var/tmp, /dev/shm,
# /run and the checkout are each a tmpfs of its own, a setuid file and a player's file put on
# each are each found, and nothing else
section_every_file_system() {
    local root=$work/root id planted=() fs found
    if ! unshare --mount true 2>/dev/null; then
        skip_section "no mount namespace can be made here"
        return
    fi
    id=$(unlisted_id 47200)
    mkdir "$root"
    for fs in / /tmp /var/tmp /dev/shm /run "$top"; do
        planted+=("setuid ${fs%/}/planted-setuid" "player ${fs%/}/planted-player")
    done
    # The tools the search runs are the machine's, bound read-only: on other file systems
    # than the root's, and so not searched.
    functions=$(declare -f search_roots found_since) checkout=$top \
        unshare --mount --propagation private bash -c '
        set -e
        root=$1 id=$2
        shift 2
        mount -t tmpfs quendrel-root "$root"
        for folder in bin sbin lib lib32 lib64 libx32 usr; do
            if [ -L "/$folder" ]; then
                ln -s "$(readlink "/$folder")" "$root/$folder"
            elif [ -d "/$folder" ]; then
                mkdir "$root/$folder"
                mount --bind "/$folder" "$root/$folder"
                mount -o remount,bind,ro "$root/$folder"
            fi
        done
        mkdir "$root/dev"
        touch "$root/dev/null"
        mount --bind /dev/null "$root/dev/null"
        for fs in "$@"; do
            mkdir -p "$root$fs"
            mount -t tmpfs quendrel-planted "$root$fs"
        done
        touch -d "1 hour ago" "$root/began"
        for fs in / "$@"; do
            install -m 4755 /dev/null "$root$fs/planted-setuid"
            install -o "$id" -g "$id" /dev/null "$root$fs/planted-player"
        done
        exec chroot "$root" /bin/bash -c "$functions
            search_roots \"\$1\"
            found_since /began \"\$2\"" search "$checkout" "$id"' \
        namespaces "$root" "$id" /tmp /var/tmp /dev/shm /run "$top" \
        > "$work/found" 2> "$work/found.said" \
        < /dev/null &
    wait_ended "the search in a root of its own ends" $!
    check "the search in a root of its own passes" [ "$ended" = 0 ]
    found=$(sort "$work/found")
    check "it finds each planted file on each file system, and nothing else" \
        [ "$found" = "$(printf '%s\n' "${planted[@]}" | sort)" ]
    [ $failed -eq 0 ] || cat "$work/found" "$work/found.said"
}

run_sections "$@"
