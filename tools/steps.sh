# Sourced by the scripts that run tests or fuzzers (tools/test.sh, fuzz/run.sh,
# tools/test-arm.sh): INT (Ctrl-C), TERM or HUP (the terminal closed) ends the run within a
# few seconds, whatever step it is in, with the signal's status (130, 143, 129), and leaves
# nothing of it running, so that nothing goes on holding the checkout's locks (tools/lock.sh)
# for the next run to wait on. Sourcing it sets the traps for those signals; a script's own
# clean-up goes in its EXIT trap, which runs on the way out.
#
# No step can be left to end by itself. ctest has no handler for INT: at its default it
# dies of it at once, and of TERM too, neither ending its tests nor waiting for them, which
# go on holding what they inherited; started with INT ignored it takes no notice, but for
# marking the tests that the signal killed interrupted and starting the next ones. A test
# process that has started the media layer takes INT and TERM for a quit request, which no
# test reads. And a shell starts what it runs in the background, the fuzzers, with INT
# ignored. So each step runs in a session, and so a process group, of its own, with INT at
# its default, out of reach of the terminal's signals (its hangup too); the traps end each
# group whole: TERM, then, for whatever takes no notice of it, KILL a few seconds later. They
# signal only the steps that still run: a step that has ended is no longer the script's, and
# its number may be any other process's by then (as root, any process of the machine's).
#
# step [-C DIR] COMMAND... runs the command (in DIR) as a step and returns its status.
# step_started [-C DIR] COMMAND... starts one in the background, its process id in $step;
# step_ended PID waits for it and returns its status. A script run by another (fuzz/run.sh
# by tools/test.sh) runs in the foreground, where the terminal's signal reaches it, and ends
# its own steps.

STEPS=()
# How long what was told to end has to end of its own accord.
STEP_GRACE_SECONDS=3

step_started() {
    # A background job of a shell without job control is no group's leader, so setsid makes
    # the new session in the job's own process: its id is the group's.
    setsid env --default-signal=INT "$@" &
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

# Ends every step in hand and the script, with STATUS. A signal given meanwhile (a second
# Ctrl-C) is not taken: the steps are being ended already.
end_steps() {
    local status=$1 pid until live=()
    trap '' INT TERM HUP
    for pid in "${STEPS[@]}"; do
        if step_running "$pid"; then
            live+=("$pid")
        fi
    done
    STEPS=("${live[@]}")
    # The process itself as well as its group: it may not have made its session yet.
    for pid in "${STEPS[@]}"; do
        kill -TERM -- "-$pid" "$pid" 2>/dev/null || true
    done
    # A group outlives its leader while any of its processes runs (ctest's test, when ctest
    # has died of TERM), and its number is taken until the last of them has ended: the group
    # is killed only while it is seen to be there. Once it has gone, its number may be
    # another's, and it is no longer polled.
    until=$((SECONDS + STEP_GRACE_SECONDS))
    for pid in "${STEPS[@]}"; do
        while kill -0 -- "-$pid" 2>/dev/null; do
            if [ $SECONDS -ge $until ]; then
                kill -KILL -- "-$pid" 2>/dev/null || true
                break
            fi
            sleep 0.1
        done
        if step_running "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    exit "$status"
}
trap 'end_steps 130' INT
trap 'end_steps 143' TERM
trap 'end_steps 129' HUP
