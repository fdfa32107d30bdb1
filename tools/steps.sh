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

# Ends the guard's group, itself last: TERM to each process of it, then KILL to the group
# should any other still be there after SECONDS. The guard takes no notice of TERM from then
# on (its own share of the group's, or a second telling). end_group SECONDS
end_group() {
    local until=$((SECONDS + $1))
    trap '' TERM INT HUP
    kill -TERM -- "-$$"
    while others_in_group; do
        if [ $SECONDS -ge $until ]; then
            kill -KILL -- "-$$"
        fi
        sleep 0.1
    done
    exit 143
}

# Whether a process other than the guard is in its group: the group's number is the guard's,
# so no process of another group has it, while the guard lives. Read with the shell alone, so
# that nothing this reads with is in the group meanwhile.
others_in_group() {
    local stat fields
    for stat in /proc/[0-9]*/stat; do
        [ "$stat" != "/proc/$$/stat" ] || continue
        { read -r fields < "$stat"; } 2>/dev/null || continue
        # PID (NAME) STATE PARENT GROUP ..., the name of any characters.
        fields=${fields##*) }
        fields=${fields#* }
        fields=${fields#* }
        [ "${fields%% *}" != "$$" ] || return 0
    done
    return 1
}

if [ "${BASH_SOURCE[0]}" = "$0" ] && [ "${1:-}" = --guard ]; then
    shift
    step_guard "$@"
    exit
fi

STEP_GUARD=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/steps.sh

trap 'end_steps 130' INT
trap 'end_steps 143' TERM
trap 'end_steps 129' HUP
