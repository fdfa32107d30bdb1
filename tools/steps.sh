# Sourced by the scripts that run tests or fuzzers (tools/test.sh, fuzz/run.sh,
# tools/test-arm.sh): INT (Ctrl-C), TERM or HUP (the terminal closed) ends the run within a
# few seconds, whatever step it is in, with the signal's status (130, 143, 129), and leaves
# nothing of it running, so that nothing goes on holding the checkout's locks (tools/lock.sh)
# for the next run to wait on. Sourcing it sets the traps for those signals; a script's own
# clean-up goes in its EXIT trap, which runs on the way out.
#
# No step can be left to end by itself. ctest has no handler for INT: at its default it
# dies of it at once, and of TERM too, neither ending its tests nor waiting for them, which
# go on; started with INT ignored it takes no notice, but for marking the tests that the
# signal killed interrupted and starting the next ones. A test process that has started the
# media layer takes INT and TERM for a quit request, which no test reads. And a shell starts
# what it runs in the background, the fuzzers, with INT ignored. So each step runs in a
# session, and so a process group, of its own, with INT at its default, out of reach of the
# terminal's signals (its hangup too), under a guard: the session's first process (this file
# run as `bash tools/steps.sh --guard`), whose number is the group's and, while it lives, no
# other process's or group's. Told to end by TERM, the guard ends its group whole: TERM, then,
# for whatever takes no notice of it, KILL a few seconds later, itself with it. The script's
# traps tell each guard whose step still runs (a step that has ended is no longer the
# script's, and its number may be any other process's by then, as root any process of the
# machine's); and the kernel tells every guard when the script dies, however (setpriv
# --pdeathsig: a script killed outright runs no trap), so that no step outlives the script.
#
# The checkout's turns (tools/lock.sh) are held by the script and by each guard, never by
# what a step runs: the guard closes the locks it has open for the step and takes
# QUENDREL_TURNS out of its environment, so that nothing a test starts holds the turn of the
# checkout it runs in, or shares it. A script killed outright holds its turns, through the
# guards, until its steps have ended; the next run waits for that, and no longer.
#
# What the script runs in the foreground (a set-up and its builds, fuzz/run.sh's build, and
# fuzz/run.sh or tools/test-arm.sh under tools/test.sh) is in the script's process group,
# where the terminal's INT reaches it. A script killed outright runs no trap, and that would
# go on to its own end. So a script that leads its group (a job that a terminal's shell
# started, or one started in a session of its own) has a watcher there: this file run as
# `bash tools/steps.sh --watch`, told by the kernel of the script's death (setpriv
# --pdeathsig USR1, a signal that neither the terminal nor a run sends), which then ends the
# group as a guard ends its own, Ctrl-C's way: TERM, and KILL after twice a step's grace for
# what is still there, so that the scripts that the group holds may end their own steps
# first. While it works it is in the group, so no other group can have the group's number.
# The script's own end stands it down (end_watch, in the EXIT trap: a script that sets its
# own EXIT trap calls end_watch there), so that the rest of a pipeline, which shares the
# job's group (tools/test.sh | tee log), is left to finish. A script that does not lead its
# group (one run by another, or by a script without job control) leaves the group to whoever
# leads it: it is not the script's alone.
#
# step [-C DIR] COMMAND... runs the command (in DIR) as a step and returns its status.
# step_started [-C DIR] COMMAND... starts one in the background, its guard's process id in
# $step; step_ended PID waits for it and returns its status. A script run by another
# (fuzz/run.sh by tools/test.sh) runs in the foreground, where the terminal's signal reaches
# it, shares its caller's turns and ends its own steps.

STEPS=()
# How long what was told to end has to end of its own accord.
STEP_GRACE_SECONDS=3

step_started() {
    # The job's words are expanded in the job's own process.
    local starter=$BASHPID
    # A background job of a shell without job control is no group's leader, so setsid makes
    # the new session in the job's own process: the guard's id is the group's. TERM, which
    # the guard is told by, is at its default whatever the script was given.
    setsid env --default-signal=TERM setpriv --pdeathsig TERM \
        bash "$STEP_GUARD" --guard "$starter" "$STEP_GRACE_SECONDS" "$@" &
    step=$!
    STEPS+=("$step")
}

step_ended() {
    local pid=$1 status=0 i
    wait "$pid" || status=$?
    for i in "${!STEPS[@]}"; do
        [ "${STEPS[$i]}" != "$pid" ] || unset "STEPS[$i]"
    done
    return $status
}

step() {
    step_started "$@"
    step_ended "$step"
}

# ctest_step DIR [CTEST ARGUMENT...] runs DIR's tests as a step, with the temporary files of
# what they run in DIR's own tmp/ (ctest gives each test the same), and then names each test
# it skipped, with the reason the test gave: ctest's own output says only that it was.
ctest_step() {
    local dir=${1:?ctest_step: no build folder given} status=0
    shift
    rm -f "$dir/Testing/junit.xml"
    TMPDIR=$PWD/$dir/tmp step -C "$dir" ctest --output-junit "$PWD/$dir/Testing/junit.xml" \
        "$@" || status=$?
    python3 tools/skipped.py "$dir/Testing/junit.xml"
    return $status
}

# Whether the step PID still runs: it is among the shell's running jobs. One that has ended
# is no longer the script's to signal, though step_ended has not yet been called for it (a
# fuzzer that ended before those waited for first): the shell reaps a job as soon as it
# ends, and the kernel may then give its number to any new process, as its process id and
# its group's. While a step runs, or has ended but is not yet reaped, its number is its own.
step_running() {
    local running
    running=" $(jobs -rp | tr '\n' ' ') "
    [[ $running == *" $1 "* ]]
}

# Ends every step in hand and the script, with STATUS: each guard ends its step, and the
# script waits for it. A signal given meanwhile (a second Ctrl-C) is not taken: the steps
# are being ended already.
end_steps() {
    local status=$1 pid live=()
    trap '' INT TERM HUP
    for pid in "${STEPS[@]}"; do
        if step_running "$pid"; then
            live+=("$pid")
            kill -TERM "$pid" 2>/dev/null || true
        fi
    done
    for pid in "${live[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    exit "$status"
}

# The guard of a step, run as `bash tools/steps.sh --guard STARTER SECONDS COMMAND...` in a
# session of its own by the process STARTER, with that process's death to be told by TERM
# (setpriv --pdeathsig). It runs the command, with INT and HUP at their default, without the
# checkout's locks or turns, waits for it and ends with its status; told to end by TERM, it
# ends its group, giving it SECONDS to end of its own accord. Its number is the group's, so it
# signals no number that another may have.
step_guard() {
    local starter=$1 grace=$2 fd lock
    shift 2
    trap 'end_group "$grace"' TERM
    # INT and HUP sent to the group (a test's Ctrl-C) are for the command alone, which has
    # them at their default. Nothing but TERM, then, ends the wait below before the command
    # has ended, and TERM's end never returns to it.
    trap '' INT HUP
    # The starter died before the kernel was asked to tell of it: the run is over.
    [ "$PPID" = "$starter" ] || exit 143
    (for fd in /proc/$BASHPID/fd/*; do
         for lock in build-locks/*; do
             if [ "$fd" -ef "$lock" ]; then
                 fd=${fd##*/}
                 exec {fd}>&-
                 break
             fi
         done
     done
     unset QUENDREL_TURNS
     exec env --default-signal=INT,HUP "$@") &
    wait $!
}

# Ends the group GROUP (the guard's own unless given) that the guard or watcher is in, itself
# last: TERM to each process of it, then KILL to the group should any other still be there
# after SECONDS. It takes no notice of TERM from then on (its own share of the group's, or a
# second telling). end_group SECONDS [GROUP]
end_group() {
    local until=$((SECONDS + $1)) group=${2:-$$}
    trap '' TERM INT HUP
    kill -TERM -- "-$group"
    while others_in_group "$group"; do
        if [ $SECONDS -ge $until ]; then
            kill -KILL -- "-$group"
        fi
        sleep 0.1
    done
    exit 143
}

# Whether a process other than this one is in the group GROUP, whose number, while this one
# is in it, no process of another group has. Read with the shell alone, so that nothing this
# reads with is in the group meanwhile. others_in_group GROUP
others_in_group() {
    local stat fields
    for stat in /proc/[0-9]*/stat; do
        [ "$stat" != "/proc/$$/stat" ] || continue
        { read -r fields < "$stat"; } 2>/dev/null || continue
        group_in "$fields"
        [ "$in_group" != "$1" ] || return 0
    done
    return 1
}

# The process group named in a line of /proc/PID/stat, into $in_group: PID (NAME) STATE
# PARENT GROUP ..., the name of any characters. group_in LINE
group_in() {
    local fields=${1##*) }
    fields=${fields#* }
    fields=${fields#* }
    in_group=${fields%% *}
}

# The watcher of the script STARTER, which leads its group, run as `bash tools/steps.sh
# --watch STARTER SECONDS` in that group, with the script's death to be told by USR1: it
# waits, and told, ends the group (end_group SECONDS). Nothing but USR1 ends the wait: the
# group's INT, TERM and HUP are the script's to take. The script stands it down with KILL.
step_watch() {
    local starter=$1 grace=$2 never
    trap '' INT TERM HUP
    trap 'end_group "$grace" "$starter"' USR1
    # The script died before the kernel was asked to tell of it: it was killed outright.
    [ "$PPID" = "$starter" ] || end_group "$grace" "$starter"
    # A pipe that no one else holds gives nothing to read, and a trap ends the wait at once.
    exec {never}<> <(:)
    while :; do
        read -r -u "$never" || true
    done
}

# Stands the watcher down, once the script is ending of its own accord.
end_watch() {
    [ -n "${STEP_WATCH:-}" ] && [ "$BASHPID" = "$$" ] || return 0
    kill -KILL "$STEP_WATCH" 2>/dev/null || true
    wait "$STEP_WATCH" 2>/dev/null || true
    STEP_WATCH=""
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case ${1:-} in
    --guard) shift; step_guard "$@"; exit ;;
    --watch) shift; step_watch "$@"; exit ;;
    esac
fi

STEP_GUARD=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/steps.sh

trap 'end_steps 130' INT
trap 'end_steps 143' TERM
trap 'end_steps 129' HUP

# The watcher of a script that leads its group, its process id in $STEP_WATCH.
watch_if_leading() {
    local own in_group=""
    STEP_WATCH=""
    { read -r own < "/proc/$$/stat"; } 2>/dev/null && group_in "$own"
    [ "$in_group" = "$$" ] || return 0
    setpriv --pdeathsig USR1 bash "$STEP_GUARD" --watch "$$" $((2 * STEP_GRACE_SECONDS)) \
        </dev/null >/dev/null 2>&1 &
    STEP_WATCH=$!
    trap end_watch EXIT
}
watch_if_leading
