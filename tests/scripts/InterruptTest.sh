#!/usr/bin/env bash
# Ctrl-C (SIGINT to the run's whole process group, as a terminal sends it) while
# tools/test.sh runs ctest or fuzzes, while fuzz/run.sh fuzzes and while tools/test-arm.sh
# runs ctest, in checkouts of their own against the stand-ins (tests/scripts/standins.sh),
# whose ctest dies of the signal without ending its test, and whose test and fuzz targets
# take no notice of it: the run ends with status 130, nothing it started goes on holding a
# lock of the checkout (what waits at the gate holds none), and the next run goes through.
# The same for a hangup (SIGHUP to the group, as a terminal that closes sends it) while
# tools/test.sh runs ctest, with status 129, and for Ctrl-C while a test that ctest runs has
# a run of its own going, in a session of its own, and is killed before it ends that run.
# Killed outright, by SIGKILL to the group or to the script alone, tools/test.sh,
# tools/test-arm.sh and fuzz/run.sh leave nothing running, what they run in the foreground
# too; and passing, they leave alone the rest of their job. A scripts' test killed alone
# leaves nothing of its runs. Ctrl-C after a fuzz target has ended leaves alone the process
# that has its number now. And a whole test run runs the tests of each ctest
# label in the builds they belong to, once each.
# One section a ctest test:
#
#   bash tests/scripts/InterruptTest.sh [SECTION...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/standins.sh"
m=arm-linux-gnueabihf
fuzz_targets=(options theme font fastesttime editorlevel level game)

# A scene with every package the scripts ask for installed (SDL's -dev packages too, so no
# build-sdl/ is made), an armhf closure of one package, and builds that make a test binary
# and fuzz targets that pass; a fuzz target, when it fuzzes rather than replays, waits first
# while $SCENE/gate-fuzz exists, having made at-fuzz.TAG.PID (TAG the run's). As the fuzzers
# that a shell starts in the background, it takes no notice of INT. The target named in
# $SCENE/fuzz-ends-at-once does not wait: it writes its step's number (its process group's,
# which the run signals while the step runs) to $SCENE/fuzz-ended.TARGET and ends.
SCENE=$work/scene
mkdir -p "$SCENE/armdebs/libc6/usr/lib/$m"
printf '%s 1\n' build-essential cmake pkg-config libsdl1.2debian libsdl-image1.2 \
    libsdl-mixer1.2 libxml2-dev libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev \
    libxml2-utils libgtest-dev googletest libbenchmark-dev imagemagick xvfb xdotool \
    vorbis-tools clang libclang-rt-14-dev valgrind python3-pil fonts-dejavu-core procps \
    g++-$m qemu-user > "$SCENE/installed"
echo "libc6 2.36-9" > "$SCENE/arm-closure"
echo libc > "$SCENE/armdebs/libc6/usr/lib/$m/libc.so.6"
cat > "$SCENE/on-build" <<BUILD
#!/usr/bin/env bash
# A build of the folder NAME waits while \$SCENE/gate-build.NAME exists, having made
# at-build.NAME.TAG.PID (TAG the run's).
name=\${1##*/}
if [ -e "\$SCENE/gate-build.\$name" ]; then
    touch "\$SCENE/at-build.\$name.\$QUENDREL_RUN_TAG.\$\$"
    while [ -e "\$SCENE/gate-build.\$name" ]; do sleep 0.05; done
fi
case \$1 in
build)
    printf '#!/usr/bin/env bash\n' > build/quendrel_tests
    chmod +x build/quendrel_tests ;;
*build-fuzz)
    mkdir -p "\$1/fuzz"
    for t in ${fuzz_targets[*]}; do
        cat > "\$1/fuzz/\$t" <<'TARGET'
#!/usr/bin/env bash
case " \$* " in
*" -runs=0 "*) echo "\$TMPDIR" >> "\$SCENE/fuzz-tmpdirs" ;;
*)
    echo "\$TMPDIR" >> "\$SCENE/fuzz-tmpdirs"
    me=\${0##*/}
    if [ "\$(cat "\$SCENE/fuzz-ends-at-once" 2>/dev/null)" = "\$me" ]; then
        echo \$(ps -o pgid= -p \$\$) > "\$SCENE/fuzz-ended.\$me.new"
        mv "\$SCENE/fuzz-ended.\$me.new" "\$SCENE/fuzz-ended.\$me"
    else
        touch "\$SCENE/at-fuzz.\$QUENDREL_RUN_TAG.\$\$"
        while [ -e "\$SCENE/gate-fuzz" ]; do sleep 0.05; done
    fi ;;
esac
echo "stat::number_of_executed_units: 1"
TARGET
        chmod +x "\$1/fuzz/\$t"
    done ;;
esac
BUILD
chmod +x "$SCENE/on-build"

# A checkout of the scripts in FOLDER, with what tools/test.sh and fuzz/run.sh read of the
# real tree beside them. The include check and the levels' generator read the whole source
# tree, which a checkout of the scripts lacks: stand-ins take their place, which pass, the
# generator's making an empty data/levels/ to match the checkout's.
interrupt_checkout() {
    local folder=$1
    fake_checkout "$top" "$folder"
    cp -a "$top/fuzz/dict" "$folder/fuzz/"
    mkdir -p "$folder/data/levels"
    echo '# A stand-in for the include check: it passes.' > "$folder/tools/checklayers.py"
    cat > "$folder/tools/makelevels/makelevels.py" <<'EOF'
# A stand-in for the levels' generator: it makes the checkout's data/levels/, empty.
import os
import sys
os.makedirs(os.path.join(sys.argv[sys.argv.index("--data") + 1], "levels"))
EOF
}

# Whether every lock of the checkout is free: each process that a run starts has the locks
# it holds open, and holds them until it ends, so a lock is free once every process of the
# run that held it has ended (the kernel's own sign, as no process of this shell holds one).
locks_free() {
    local lock
    for lock in "$1"/build-locks/*; do
        flock -n "$lock" true || return 1
    done
}

# Whether the process holds none of the checkout's locks open, nor has in its environment the
# turns to share (QUENDREL_TURNS): what a run starts as a step (ctest and its tests, a fuzz
# target) never holds the run's turn, nor shares it. holds_no_turn PID CHECKOUT
holds_no_turn() {
    local fd lock
    [ -r "/proc/$1/environ" ] && ! grep -qz '^QUENDREL_TURNS=' "/proc/$1/environ" || return 1
    for fd in "/proc/$1/fd"/*; do
        for lock in "$2"/build-locks/*; do
            [ ! "$fd" -ef "$lock" ] || return 1
        done
    done
}

# Starts the script leading a process group of its own, as a terminal starts a job, and once it
# waits at the gate (a test that ctest runs, say) sends the signal to the group, as a terminal
# sends INT on Ctrl-C and HUP as it closes: the script ends with STATUS, nothing it started
# goes on (holding a lock of the checkout or not), and with the gate open the next run passes.
# What waits at the gate holds none of the checkout's turns. WHAT names the signal in the
# checks.
# signalled_at WHAT SIGNAL STATUS GATE CHECKOUT SCRIPT [ARGUMENT...]
signalled_at() {
    local what=$1 signal=$2 status=$3 gate=$4 checkout=$5 given at
    shift 5
    given="$1 given $what at $gate"
    rm -f "$SCENE"/at-"$gate".*
    touch "$SCENE/gate-$gate"
    script_started_as_job "$work/said" "$checkout" "$@"
    check "$1 gets to $gate" wait_for exists "$SCENE/at-$gate.*"
    at=$(compgen -G "$SCENE/at-$gate.*" | head -n 1)
    check "$1 at $gate: what waits there holds none of the checkout's turns" \
        holds_no_turn "${at##*.}" "$checkout"
    kill -"$signal" -- "-$group"
    wait_ended "$given ends" "$started" has_ended "$run"
    check "$given ends with status $status" [ "$ended" = "$status" ]
    check "$given: nothing it started goes on, holding a lock" \
        wait_for locks_free "$checkout"
    check "$given: nothing it started goes on" wait_for tagged_ended "$tag"
    rm -f "$SCENE/gate-$gate"
    run_script "$work/said" "$checkout" "$@"
    check "$1 passes after $what at $gate" [ $? -eq 0 ]
}

ctrl_c_at() {
    signalled_at Ctrl-C INT 130 "$@"
}

# ---- tools/test.sh, in the plain build's tests
section_test_run() {
    interrupt_checkout "$work/tested"
    ctrl_c_at ctest "$work/tested" tools/test.sh
    check "the run after went through to the ARM step's tests" \
        grep -q '^ctest in build-arm' "$SCENE/calls"
}

# ---- tools/test.sh, while the fuzz/run.sh that it runs fuzzes: a script that shares the
# run's turns, whose steps hold none of them
section_test_run_fuzzing() {
    interrupt_checkout "$work/fuzzed-in-run"
    ctrl_c_at fuzz "$work/fuzzed-in-run" tools/test.sh
}

# ---- tools/test.sh, in the plain build's tests, while a test of its own, as
# scripts.Interrupt.test_run does, has its own tools/test.sh (in a checkout of the test's, in
# a session of its own) at its ctest: the test is killed before it has ended that run, as a
# test run's end kills a test that has not ended within its grace (on a busy machine). Then
# nothing runs in the checkout, and the next set-up takes its turns without waiting.
section_test_run_in_a_run() {
    local outer=$work/outer inner_tag
    if [ -n "${QUENDREL_TEST_IN_A_RUN:-}" ]; then
        # The test that the outer run's ctest runs. Its end comes too late: the step in hand,
        # which says the run's tag once it has begun, takes no notice of TERM.
        interrupt_checkout "$work/tested"
        touch "$SCENE/gate-ctest"
        script_started_alone "$work/said" "$work/tested" tools/test.sh
        check "the test's own run gets to ctest" wait_for exists "$SCENE/at-ctest.*"
        env --ignore-signal=TERM bash -c 'echo "$1" > "$2.new" && mv "$2.new" "$2" &&
            exec sleep "$3"' "${0##*/}" "$tag" "$QUENDREL_TEST_IN_A_RUN/inner-tag" \
            "$wait_seconds"
        return
    fi
    interrupt_checkout "$outer"
    rm -f "$SCENE/inner-tag"
    printf '#!/usr/bin/env bash\nQUENDREL_TEST_IN_A_RUN=%q exec bash %q test_run_in_a_run\n' \
        "$SCENE" "$top/tests/scripts/InterruptTest.sh" > "$SCENE/on-ctest"
    chmod +x "$SCENE/on-ctest"
    script_started_alone "$work/said" "$outer" tools/test.sh
    check "tools/test.sh's test gets its own run to ctest" \
        wait_for exists "$SCENE/inner-tag"
    rm -f "$SCENE/on-ctest"
    inner_tag=$(cat "$SCENE/inner-tag" 2>/dev/null)
    kill -INT -- "-$group"
    wait_ended "tools/test.sh given Ctrl-C ends" "$started" has_ended "$run"
    check "tools/test.sh given Ctrl-C ends with status 130" [ "$ended" = 130 ]
    run_script "$work/setup.said" "$outer" tools/setup.sh --sanitize
    check "the next set-up passes" [ $? -eq 0 ]
    check "the next set-up does not wait" took_turns_at_once "$work/setup.said" "$tag"
    check "nothing of the test's own run goes on" wait_for tagged_ended "$inner_tag"
    check "nothing runs in the checkout" wait_for nothing_runs_in "$outer"
    [ $failed -eq 0 ] || cat "$work/said" "$work/setup.said"
}

# Whether the run (its output in FILE, its tag TAG) took its turns without waiting: it said
# no other run held one, nor asked flock to wait. took_turns_at_once FILE TAG
took_turns_at_once() {
    ! grep -q 'another .* is running' "$1" && ! waits_in_flock "$2"
}

# Whether no process works in the folder (or in a folder within it).
nothing_runs_in() {
    [ -z "$(find /proc/[0-9]*/cwd -maxdepth 0 \( -lname "$1" -o -lname "$1/*" \) -print \
            -quit 2>/dev/null)" ]
}

# ---- tools/test.sh, whole: the scripts' own tests run once a run, in the plain build, the
# soak once, in the sanitizer build, the tests that fork in both but not under emulation, and
# the rest in every build
section_labels() {
    local label folders
    interrupt_checkout "$work/labelled"
    : > "$SCENE/calls"
    run_script "$work/said" "$work/labelled" tools/test.sh
    check "tools/test.sh passes" [ $? -eq 0 ]
    while read -r label folders; do
        check "the tests labelled $label run once in each of: $folders" \
            [ "$(ran_in "$label")" = "$folders" ]
    done <<'EOF'
scripts build
soak build-asan
forks build build-asan
unlabelled build build-asan build-arm
EOF
    [ $failed -eq 0 ] || grep '^ctest in' "$SCENE/calls"
}

# The build folders whose ctest ran the tests labelled LABEL (a stand-in's test of each
# label), in turn, one for each time. ran_in LABEL
ran_in() {
    sed -n "s/^ctest in \([^ ]*\) runs $1\$/\1/p" "$SCENE/calls" | paste -sd ' '
}

# ---- tools/test.sh, whole: every build folder's tmp/ is emptied as the run takes the
# folder's turn, so that what a run killed outright left there goes; what the builds, the
# fuzz targets and the tests make in a temporary folder goes in their own folder's tmp/
section_temporary_files() {
    local q=$work/emptied folder dir tmpdir
    interrupt_checkout "$q"
    for folder in build build-asan build-fuzz build-arm; do
        mkdir -p "$q/$folder/tmp/left-by-a-killed-run"
        touch "$q/$folder/tmp/left-by-a-killed-run/file"
    done
    : > "$SCENE/tmpdirs"
    : > "$SCENE/fuzz-tmpdirs"
    run_script "$work/said" "$q" tools/test.sh
    check "tools/test.sh passes" [ $? -eq 0 ]
    for folder in build build-asan build-fuzz build-arm; do
        check "what a killed run left in $folder/tmp/ is gone" \
            [ ! -e "$q/$folder/tmp/left-by-a-killed-run" ]
        check "$folder/tmp/ is there for the next" [ -d "$q/$folder/tmp" ]
    done
    local what
    while read -r what; do
        check "tools/test.sh runs $what" \
            awk -F'|' -v w="$what" '$1 "|" $2 == w { f = 1 } END { exit !f }' "$SCENE/tmpdirs"
    done <<EOF
configure|build
build|build
configure|build-asan
build|build-asan
configure|$q/build-fuzz
build|$q/build-fuzz
configure|build-arm
build|build-arm
ctest|build
ctest|build-asan
ctest|build-arm
EOF
    while IFS='|' read -r what dir tmpdir; do
        check "$what in $dir makes its temporary files in its tmp/" \
            [ "$tmpdir" = "$(cd "$q" && readlink -m "$dir")/tmp" ]
    done < "$SCENE/tmpdirs"
    check "every fuzz target replays and fuzzes" \
        [ "$(wc -l < "$SCENE/fuzz-tmpdirs")" -eq $((2 * ${#fuzz_targets[@]})) ]
    check "the fuzz targets make their trees in build-fuzz/tmp/" \
        [ -z "$(grep -vxF "$q/build-fuzz/tmp" "$SCENE/fuzz-tmpdirs")" ]
    [ $failed -eq 0 ] || cat "$work/said" "$SCENE/tmpdirs" "$SCENE/fuzz-tmpdirs"
}

# ---- tools/test.sh and tools/test-arm.sh name, after each ctest step, the tests it skipped,
# each with the reason it gave
section_skipped_named() {
    local q=$work/skipping program
    interrupt_checkout "$q"
    printf '%s\n' "scripts.NonRoot.play|skipped: this test runs as root, which it takes" \
        "quiet.one|" > "$SCENE/ctest-skips"
    : > "$SCENE/calls"
    for program in tools/test.sh tools/test-arm.sh; do
        run_script "$work/said" "$q" "$program"
        check "$program passes" [ $? -eq 0 ]
        check "$program names a skipped test with its reason" \
            grep -qx '   skipped scripts.NonRoot.play: this test runs as root, which it takes' \
            "$work/said"
        check "$program names one that gave none" \
            grep -qx '   skipped quiet.one: no reason given' "$work/said"
        check "$program names them after each ctest step" \
            [ "$(grep -c '^   skipped quiet.one' "$work/said")" -eq \
              "$(grep -c '^ctest in [^ ]* --output-junit' "$SCENE/calls")" ]
        : > "$SCENE/calls"
        [ $failed -eq 0 ] || cat "$work/said"
    done
    rm -f "$SCENE/ctest-skips"
}

# ---- tools/test.sh, its terminal closed while it runs the plain build's tests: the hangup
# reaches the script alone, its steps being each in a session of its own
section_hangup() {
    interrupt_checkout "$work/hung-up"
    signalled_at "a hangup" HUP 129 ctest "$work/hung-up" tools/test.sh
}

# ---- fuzz/run.sh, while its targets fuzz
section_fuzzing() {
    interrupt_checkout "$work/fuzzed"
    ctrl_c_at fuzz "$work/fuzzed" fuzz/run.sh --seconds 8
    check "the run after fuzzed every target" \
        [ "$(grep -c ': 8s, 1 inputs, no fault$' "$work/said")" -eq ${#fuzz_targets[@]} ]
}

# ---- fuzz/run.sh, given Ctrl-C after a target ended while it waited for another
# A step that has ended is no longer the run's: once the run's shell has reaped it, the kernel
# may give its process id to any new process, and a signal sent to that number, or to the
# group of that number, reaches whoever has it now. The run waits for its targets in order,
# so a target that ended early stays in its list until those before it end. In a pid
# namespace of its own (and so a /proc of its own) the test hands that number to a process
# of its own, in a session of its own: Ctrl-C ends the run and leaves that process running.
section_number_reused() {
    if [ -z "${QUENDREL_TEST_PID_NAMESPACE:-}" ]; then
        if [ "$(id -u)" -ne 0 ]; then
            skip_section "the test hands a process id on in a pid namespace, which takes root"
            return
        fi
        if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
            skip_section "this machine makes no pid namespace (unshare --pid failed)"
            return
        fi
        # Its folders go in this test's own, which the test's end removes; --kill-child ends
        # the namespace, and so all in it, should unshare be killed.
        local status
        TMPDIR=$work QUENDREL_TEST_PID_NAMESPACE=1 unshare --pid --fork --mount-proc \
            --kill-child bash "$top/tests/scripts/InterruptTest.sh" number_reused
        status=$?
        [ $status -ne 77 ] || exit 77
        check "the test in a pid namespace of its own passes" [ $status -eq 0 ]
        return
    fi
    interrupt_checkout "$work/fuzzed"
    echo theme > "$SCENE/fuzz-ends-at-once"
    rm -f "$SCENE"/at-fuzz.*
    touch "$SCENE/gate-fuzz"
    script_started_alone "$work/said" "$work/fuzzed" fuzz/run.sh --seconds 8 options theme
    check "the first target gets to its gate" wait_for exists "$SCENE/at-fuzz.*"
    check "the second target ends at once" wait_for exists "$SCENE/fuzz-ended.theme"
    stranger=""
    check "the ended target's step's number goes to a process of another session" \
        wait_for started_as "$(cat "$SCENE/fuzz-ended.theme")"
    check "that process runs a program of its own" wait_for exists "$work/stranger-runs"
    kill -INT -- "-$group"
    wait_ended "fuzz/run.sh given Ctrl-C ends" "$started" has_ended "$run"
    check "fuzz/run.sh given Ctrl-C ends with status 130" [ "$ended" = 130 ]
    [ -n "$stranger" ] || return
    check "the process that has an ended target's step's number still runs" kill -0 "$stranger"
    kill "$stranger"
    wait_ended "the process that has an ended target's step's number ends" "$stranger"
}

# Starts a process of its own session, as process NUMBER, in $stranger: the kernel gives a new
# process the number after the last one it gave, which in a pid namespace can be set
# (ns_last_pid), unless another process takes it first or it is not free yet. The process
# makes $work/stranger-runs once it runs a program of its own, no longer a copy of this
# shell. started_as NUMBER
started_as() {
    echo $(($1 - 1)) > /proc/sys/kernel/ns_last_pid
    setsid sh -c 'touch "$0" && exec sleep 600' "$work/stranger-runs" &
    if [ $! -ne "$1" ]; then
        # Killed, it ends at once; it may have made its mark first.
        kill -KILL $!
        wait $!
        rm -f "$work/stranger-runs"
        return 1
    fi
    stranger=$!
}

# ---- a test itself told to end, its output a pipe that no one reads any more (ctest has
# gone): its end takes no SIGPIPE, ends what it left running, which writes in its folder as
# it ends, waits for it, and then leaves nothing of that folder
section_test_unread() {
    local tmp=$work/tmp-unread out=$work/out reader test unread_tag=${work##*/}.unread
    mkdir "$tmp"
    mkfifo "$out"
    # What it leaves running goes on, unless its end ends it, until this test's folder goes.
    cat > "$work/test.sh" <<EOF
. "$top/tests/scripts/standins.sh"
# Told to end, it goes on writing in the test's folder for a while, as a run does that ends
# its steps.
(trap 'for i in \$(seq 30); do mkdir -p "\$work/ending/\$i"; sleep 0.01; done; exit' TERM
 while [ -d "$work" ]; do sleep 0.05; done) &
touch "$work/test-on"
while :; do sleep 0.05; done
EOF
    TMPDIR=$tmp QUENDREL_RUN_TAG=$unread_tag bash "$work/test.sh" > "$out" 2>&1 &
    test=$!
    exec {reader}<>"$out"
    check "the test gets going" wait_for exists "$work/test-on"
    exec {reader}<&-
    kill "$test"
    wait_ended "the test told to end ends" "$test"
    check "it ends of TERM, not of a write to its output" [ "$ended" = 143 ]
    check "nothing it left running goes on" wait_for tagged_ended "$unread_tag"
    check "it leaves nothing in its temporary folder" [ -z "$(ls -A "$tmp")" ]
    # A test that ends before it has a scene: one that only lists its sections, as
    # scripts.sections has each do.
    local listed=$work/tmp-listed
    mkdir "$listed"
    env -u SCENE TMPDIR="$listed" bash "$top/tests/scripts/SetupTest.sh" --list >/dev/null 2>&1
    check "a test that lists its sections leaves nothing in its temporary folder" \
        [ -z "$(ls -A "$listed")" ]
}

# ---- a scripts' test killed alone, by SIGKILL to its own process (as ctest's time limit may
# kill it), while what it started waits: a script run by script_started, script_started_alone
# and run_script, each at its build, and a command that session_started started, at the same
# gate. Nothing of them goes on.
section_test_killed_alone() {
    local inner outer=${QUENDREL_TEST_KILLED_ALONE:-} scene tag
    if [ -n "$outer" ]; then
        # The test that is killed. It says its scene, then its runs' tags, once it has
        # started all but the last, which it waits for.
        mkdir "$work/waiting"
        echo 'cmake --build build' > "$work/waiting/waits.sh"
        touch "$SCENE/gate-cmake-build"
        script_started "$work/said" "$work/waiting" waits.sh
        script_started_alone "$work/said" "$work/waiting" waits.sh
        PATH=$(standins_path) SCENE=$SCENE QUENDREL_RUN_TAG=${work##*/}.session \
            session_started bash -c 'cd "$0" && exec bash waits.sh' "$work/waiting"
        printf '%s\n' "$SCENE" "${work##*/}".{1,2,3} "${work##*/}.session" > "$outer/inner.new"
        mv "$outer/inner.new" "$outer/inner"
        run_script "$work/said" "$work/waiting" waits.sh
        return
    fi
    QUENDREL_TEST_KILLED_ALONE=$work bash "$top/tests/scripts/InterruptTest.sh" \
        test_killed_alone > "$work/inner.said" 2>&1 &
    inner=$!
    check "the test gets its runs going" wait_for exists "$work/inner"
    scene=$(head -n 1 "$work/inner")
    check "each of them gets to its build" \
        wait_for eval '[ "$(compgen -G "$scene/at-cmake-build.*" | wc -l)" -eq 4 ]'
    kill -KILL "$inner"
    wait_ended "the test killed alone ends" "$inner"
    while read -r tag; do
        check "the test killed alone: nothing of its run $tag goes on" wait_for tagged_ended "$tag"
    done < <(tail -n +2 "$work/inner")
    [ $failed -eq 0 ] || cat "$work/inner.said"
}

# ---- a test killed outright while what it runs installs (the install's records made in
# the temporary folder): what it leaves is its own folder alone, which the next test run
# empties with the rest of the build folder's tmp/
section_killed_mid_install() {
    local tmp=$work/tmp-killed-install said=$work/install.said test
    mkdir "$tmp"
    cat > "$work/install-test.sh" <<EOF
. "$top/tests/scripts/standins.sh"
SCENE=\$work/scene
mkdir -p "\$SCENE"
: > "\$SCENE/installed"
: > "\$SCENE/offered"
printf 'Inst qemu-user (1:7.2 x [amd64])\n' > "\$SCENE/plan-0"
touch "\$SCENE/dpkg-locked"
(export PATH="\$(standins_path)" PROG=test SCENE=\$SCENE
 . "$top/tools/packages.sh"
 SUDO=""
 install_missing qemu-user) > "$said" 2>&1
EOF
    TMPDIR=$tmp session_started bash "$work/install-test.sh"
    test=$session
    check "the install waits for another apt's lock" \
        wait_for grep -qs 'waiting for it to finish' "$said"
    check "the install's records are in the test's own folder" \
        exists "$tmp/quendrel-scripts.*/tmp/quendrel-records.*"
    kill -KILL -- "-$test"
    wait_ended "the test killed outright ends" $test
    check "it leaves nothing in the temporary folder but its own folder" \
        [ -z "$(ls -A "$tmp" | grep -v '^quendrel-scripts\.')" ]
    [ $failed -eq 0 ] || ls -AR "$tmp"
}

# ---- tools/test.sh, tools/test-arm.sh and fuzz/run.sh killed outright, by SIGKILL to the
# script's group or to the script alone, each started as a terminal's shell starts it (leading
# a group of its own), at a moment where it waits: nothing they started goes on, though what
# waits at the gate would wait there for ever, and nothing of theirs is left in the temporary
# folder, where no clean-up of theirs could remove it. Killed alone, a script leaves what it
# runs in the foreground (a set-up's build, fuzz/run.sh or tools/test-arm.sh under
# tools/test.sh, and their builds and steps) without the script to end it. One section for
# each few moments, so that each stays short on a busy machine.
section_killed_outright() {
    killed_outright_at <<'EOF'
tools/test.sh     group ctest.build      its plain build's tests
tools/test.sh     alone ctest.build      its plain build's tests
tools/test-arm.sh group ctest.build-arm  its tests
tools/test-arm.sh alone ctest.build-arm  its tests
EOF
}
section_killed_outright_building() {
    killed_outright_at <<'EOF'
tools/test.sh     alone build.build      its set-up's build
fuzz/run.sh       alone build.build-fuzz its build
tools/test-arm.sh alone build.build-arm  its build
EOF
}
section_killed_outright_fuzzing() {
    killed_outright_at <<'EOF'
tools/test.sh     alone fuzz             fuzz/run.sh's fuzzing
tools/test.sh     alone build.build-fuzz fuzz/run.sh's build
EOF
}
section_killed_outright_in_arm() {
    killed_outright_at <<'EOF'
tools/test.sh     alone ctest.build-arm  tools/test-arm.sh's tests
EOF
}

# Each row of the table on its input ("PROGRAM HOW GATE MOMENT"), in a checkout of its own:
# PROGRAM, killed outright (HOW: its group, or it alone) at GATE, which MOMENT names, and which
# the run itself has reached (its mark names its tag). The gates: ctest.FOLDER, a test that
# ctest runs in that build folder, which takes no notice of INT or TERM, as the game's test
# binary once the media layer is up; build.FOLDER, that folder's build; fuzz, the fuzz targets
# as they fuzz.
killed_outright_at() {
    local -x TMPDIR=$work/tmp-killed-outright
    local program checkout how gate moment killed
    mkdir -p "$TMPDIR"
    cat > "$SCENE/on-ctest" <<'EOF'
#!/usr/bin/env bash
name=${PWD##*/}
[ -e "$SCENE/gate-ctest.$name" ] || exit 0
trap '' INT TERM
touch "$SCENE/at-ctest.$name.$QUENDREL_RUN_TAG.$$"
while [ -e "$SCENE/gate-ctest.$name" ]; do sleep 0.05; done
EOF
    chmod +x "$SCENE/on-ctest"
    while read -r program how gate moment; do
        checkout=$work/killed-$((runs + 1))
        interrupt_checkout "$checkout"
        rm -f "$SCENE/at-$gate".*
        touch "$SCENE/gate-$gate"
        script_started_as_job "$work/said" "$checkout" "$program"
        check "$program gets to $moment" wait_for exists "$SCENE/at-$gate.$tag.*"
        if [ "$how" = group ]; then
            killed="$program killed outright in $moment"
            kill -KILL -- "-$group"
        else
            killed="$program killed outright alone in $moment"
            kill -KILL "$script"
        fi
        wait_ended "$killed ends" "$started" has_ended "$run"
        check "$killed: nothing it started goes on" wait_for tagged_ended "$tag"
        rm -f "$SCENE/gate-$gate"
        check "$killed leaves nothing in the temporary folder" [ -z "$(ls -A "$TMPDIR")" ]
        [ $failed -eq 0 ] || ls -A "$TMPDIR"
    done
    rm -f "$SCENE/on-ctest"
}

# ---- tools/test-arm.sh and fuzz/run.sh, started as a terminal's shell starts a pipeline's
# first command (tools/test.sh | tee log), pass: what else the job's group holds is left to
# finish, not ended with the script
section_job_ends() {
    local checkout=$work/job program
    interrupt_checkout "$checkout"
    # The rest of the pipeline: in the script's group, and no process of the run (untagged),
    # it marks in the scene that it was told to end, and ends once the test lets it, or once
    # the scene has gone.
    cat > "$checkout/with-partner.sh" <<'EOF'
env -u QUENDREL_RUN_TAG bash -c 'trap "touch \"\$0/partner-told\"; exit 143" TERM
    while [ -d "$0" ] && [ ! -e "$0/partner-go" ]; do sleep 0.05; done
    touch "$0/partner-done"' "$SCENE" &
exec bash "$@"
EOF
    for program in tools/test-arm.sh "fuzz/run.sh --replay-only"; do
        rm -f "$SCENE"/partner-*
        script_started_as_job "$work/said" "$checkout" with-partner.sh $program
        wait_ended "$program ends" "$started" has_ended "$run"
        check "$program passes" [ "$ended" = 0 ]
        check "$program: nothing of its run goes on" wait_for tagged_ended "$tag"
        check "$program leaves alone the rest of its job" [ ! -e "$SCENE/partner-told" ]
        touch "$SCENE/partner-go"
        check "$program: the rest of its job ends of its own accord" \
            wait_for exists "$SCENE/partner-done"
        [ $failed -eq 0 ] || cat "$work/said"
    done
}

# ---- tools/test-arm.sh, in the ARM build's tests
section_arm() {
    interrupt_checkout "$work/armed"
    ctrl_c_at ctest "$work/armed" tools/test-arm.sh
}

run_sections "$@"
