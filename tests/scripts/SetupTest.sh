#!/usr/bin/env bash
# tools/setup.sh, tools/play.sh and fuzz/run.sh in checkouts of their own, against stand-ins
# for the machine's package tools and CMake (tests/scripts/standins.sh): SDL's headers
# unpacked into build-sdl/ serve wherever the checkout is moved or copied, a build folder
# configured elsewhere or against other headers is configured afresh (the fuzz build's
# too), a -dev package the lists no longer offer at the library's version is taken from the
# same release, an interrupted set-up leaves nothing half-made, a set-up for play with
# nothing to do configures nothing, a second set-up in one checkout waits for the first,
# and for the fuzz targets' build but not their run, a set-up for play keeps what a test
# run configured; and the tests' own wait sees a sign given as its limit passes. One
# section a ctest test:
#
#   bash tests/scripts/SetupTest.sh [SECTION...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/standins.sh"

# Runs the set-up of the checkout given, in the current scene; its output goes to FILE.
setup() {
    run_script "$2" "$1" tools/setup.sh --game
}

# Where pkg-config finds SDL's headers through the checkout's build-sdl/, resolved (a space
# in the path unescaped, as CMake reads it).
sdl_headers() {
    local said
    said=$(PKG_CONFIG_PATH=$1/build-sdl/lib/pkgconfig pkg-config --variable=includedir sdl)
    readlink -m "${said//\\ / }"
}

configures_afresh() {
    grep -q 'CMAKE_CACHEFILE_DIR' "$1/build/CMakeCache.txt" &&
        [ "$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$1/build/CMakeCache.txt")" = "$1/build" ]
}

# ---- a checkout moved after its set-up
section_moved() {
    new_scene "$work/moved-scene" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/first/quendrel"
    setup "$work/first/quendrel" "$work/said"
    check "the set-up passes" [ $? -eq 0 ]
    check "build-sdl/ is made" [ -f "$work/first/quendrel/build-sdl/include/SDL/sdl.h" ]
    mkdir -p "$work/moved"
    mv "$work/first/quendrel" "$work/moved/quendrel"
    setup "$work/moved/quendrel" "$work/said"
    check "the set-up passes in the moved checkout" [ $? -eq 0 ]
    check "the moved checkout's build/ is configured afresh" \
        configures_afresh "$work/moved/quendrel"
    check "the moved build-sdl/ gives its own headers" \
        [ "$(sdl_headers "$work/moved/quendrel")" = "$work/moved/quendrel/build-sdl/include" ]
}

# ---- another checkout's build-sdl/, and that checkout gone
section_copied() {
    new_scene "$work/copied-scene" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/first"
    setup "$work/first" "$work/said"
    fake_checkout "$top" "$work/second"
    cp -a "$work/first/build-sdl" "$work/second/"
    : > "$SCENE/calls"
    setup "$work/second" "$work/said"
    check "a set-up given another checkout's build-sdl/ passes" [ $? -eq 0 ]
    check "it uses that build-sdl/ as it is" bash -c "! grep -q 'apt-get download' '$SCENE/calls'"
    rm -rf "$work/first"
    check "the copy gives its own headers once the other checkout is gone" \
        [ "$(sdl_headers "$work/second")" = "$work/second/build-sdl/include" ]
    setup "$work/second" "$work/said"
    check "the set-up passes again after the other checkout is gone" [ $? -eq 0 ]
}

# ---- SDL's -dev packages installed after build-sdl/ was used
section_installed_later() {
    new_scene "$work/later-scene" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/later"
    setup "$work/later" "$work/said"
    printf '%s\n' "libsdl1.2-dev 1.2.15+dfsg2-8" "libsdl-image1.2-dev 1.2.12-13+b2" \
        "libsdl-mixer1.2-dev 1.2.12-17+b3" >> "$SCENE/installed"
    setup "$work/later" "$work/said"
    check "with the -dev packages installed the set-up passes" [ $? -eq 0 ]
    check "build-sdl/ is removed" [ ! -e "$work/later/build-sdl" ]
    check "build/ is configured afresh, without build-sdl/" \
        [ -z "$(sed -n 's/^SDL_INCLUDEDIR:INTERNAL=//p' "$work/later/build/CMakeCache.txt")" ]
}

# ---- the lists no longer offer the -dev package at the library's version
section_release() {
    new_scene "$work/revision" 1.2.15+dfsg2-7 1.2.12-13+b2 1.2.12-17+b3
    printf '%s\n' "libsdl1.2-dev 1.3.0-1" "libsdl1.2-dev 1.2.15+dfsg2-8" \
        "libsdl-image1.2-dev 1.2.12-13+b2" "libsdl-mixer1.2-dev 1.2.12-17+b3" > "$SCENE/offered"
    mv "$SCENE/debs/libsdl1.2-dev_1.2.15+dfsg2-7" "$SCENE/debs/libsdl1.2-dev_1.2.15+dfsg2-8"
    dev_tree "$SCENE/debs/libsdl1.2-dev_1.3.0-1" sdl SDL libc.so.6
    fake_checkout "$top" "$work/third"
    setup "$work/third" "$work/said"
    check "the -dev package of the same release serves" [ $? -eq 0 ]
    check "it is the one of the same release" \
        grep -qx 'libsdl1.2-dev=1.2.15+dfsg2-8' "$work/third/build-sdl/unpacked"
    check "the set-up says which it took" \
        grep -q 'libsdl1.2-dev 1.2.15+dfsg2-7 is not offered; its headers come from 1.2.15+dfsg2-8' \
        "$work/said"

    # None of the release leads to the libraries installed here: after fetching the lists
    # once more, the set-up stops with a line that says what to do, leaving nothing made.
    rm -rf "$SCENE/debs/libsdl1.2-dev_1.2.15+dfsg2-8"
    dev_tree "$SCENE/debs/libsdl1.2-dev_1.2.15+dfsg2-8" sdl SDL libSDL-1.2.so.0.99.9
    fake_checkout "$top" "$work/fourth"
    : > "$SCENE/calls"
    setup "$work/fourth" "$work/said"
    check "with no -dev package that fits the set-up fails" [ $? -ne 0 ]
    check "it says what to do" grep -q 'no libsdl1.2-dev of the release of the installed libsdl1.2debian 1.2.15+dfsg2-7 is offered.*Install libsdl1.2-dev yourself' "$work/said"
    check "it fetched the lists once more first" grep -qx 'apt-get update -qq' "$SCENE/calls"
    check "it leaves nothing made" bash -c "! ls -d '$work/fourth'/build-sdl* 2>/dev/null"
}

# ---- an interrupted set-up: what one left is removed; one told to end, by TERM while it
# unpacks SDL's headers or by INT (as from the terminal) while it builds, waits for the step
# in hand, then ends with the signal's status, cleaning up on its way out (a shell that does
# not trap INT goes on with the script after a step that took no notice of it)
section_interrupted() {
    new_scene "$work/interrupted" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/left"
    mkdir -p "$work/left/build-sdl.Ab12Cd/include"
    setup "$work/left" "$work/said"
    check "what an interrupted set-up left is removed" [ ! -e "$work/left/build-sdl.Ab12Cd" ]
    fake_checkout "$top" "$work/termed"
    told_to_end TERM 143 dpkg-deb "$work/termed/build-sdl*" "$work/termed" \
        tools/setup.sh --game
    fake_checkout "$top" "$work/interrupted"
    # The game's build goes through tee, which keeps what the build said.
    told_to_end INT 130 "cmake-build tee" "$work/interrupted/build-sdl.*" "$work/interrupted" \
        tools/setup.sh --game
}

# ---- a set-up that never ends, held at its build and hanging in its TERM trap: the test that
# runs it (run_script, under a wait limit of a few seconds, and a grace of one) fails within
# that limit, under its run's own check, and leaves nothing of the set-up running
section_never_ends() {
    new_scene "$work/never-ends" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/hangs"
    sed -i "s/^trap 'exit 143' TERM\$/trap 'while :; do sleep 0.05; done' TERM/" \
        "$work/hangs/tools/setup.sh"
    check "the set-up's TERM trap hangs" grep -q "^trap 'while :" "$work/hangs/tools/setup.sh"
    touch "$SCENE/gate-cmake-build"
    cat > "$work/hanging-test.sh" <<EOF
. "$top/tests/scripts/standins.sh"
SCENE="$SCENE"
run_grace_seconds=1
run_script "\$work/said" "$work/hangs" tools/setup.sh --game
echo "run_script gave \$?"
tagged_ended "\$tag" && echo "nothing of the set-up goes on"
checks_end
EOF
    QUENDREL_TEST_WAIT_SECONDS=3 bash "$work/hanging-test.sh" > "$work/hanging.said" 2>&1 &
    wait_ended "the test of a set-up that never ends ends" $!
    check "it fails" [ "$ended" = 1 ]
    check "it fails under the check of the set-up's run" \
        grep -qx 'FAILED: run 1 of tools/setup.sh --game ends' "$work/hanging.said"
    check "run_script gives up with status 124" grep -qx 'run_script gave 124' "$work/hanging.said"
    check "nothing of the set-up goes on once run_script has given up" \
        grep -qx 'nothing of the set-up goes on' "$work/hanging.said"
    [ $failed -eq 0 ] || cat "$work/hanging.said"
}

# ---- the tests' own wait (wait_for), whose sign comes as its limit passes: the sign is read
# after the clock, and so is seen; a sign that never comes still fails the wait at its limit,
# saying what it waited for. The signs move the clock on themselves, past the limit (bash
# counts SECONDS on from a value given it), so that nothing waits; each wait runs in a
# subshell, whose clock and count of looks are its own, under a limit of its own, whatever
# QUENDREL_TEST_WAIT_SECONDS says.
section_late_sign() {
    local looks=0 said status wait_seconds=60
    # Not yet given when it is read, given by the time the clock is read after it.
    given_as_the_limit_passes() {
        looks=$((looks + 1))
        [ $looks -eq 1 ] || return 0
        SECONDS=$((SECONDS + wait_seconds + 1))
        return 1
    }
    said=$(wait_for given_as_the_limit_passes)
    status=$?
    check "a sign given as the wait's limit passes is seen" [ $status -eq 0 ]
    check "the wait that sees it says nothing" [ -z "$said" ]
    # Never given, and the clock past the limit at each look: given at the third look, to a
    # wait that does not give up.
    never_given() {
        looks=$((looks + 1))
        SECONDS=$((SECONDS + wait_seconds + 1))
        [ $looks -ge 3 ]
    }
    said=$(wait_for never_given)
    status=$?
    check "a sign never given fails the wait at its limit" [ $status -eq 1 ]
    check "saying what it waited for" \
        [ "$said" = "gave up after $wait_seconds s waiting for: never_given" ]
}

# ---- a set-up for play with nothing to do configures nothing: build/ is configured already
# against this place and these headers, and its own build configures it again should a
# CMakeLists.txt change
section_nothing_to_do() {
    new_scene "$work/nothing-to-do" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/again"
    setup "$work/again" "$work/said"
    : > "$SCENE/calls"
    setup "$work/again" "$work/said"
    check "a second set-up for play passes" [ $? -eq 0 ]
    check "it configures nothing" bash -c "! grep -q '^cmake configure' '$SCENE/calls'"
    check "it builds the game" grep -qx 'cmake build build' "$SCENE/calls"
}

# ---- two set-ups at once in one checkout
section_twice() {
    new_scene "$work/twice" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/fifth"
    setup "$work/fifth" "$work/said"
    : > "$SCENE/calls"
    two_runs_at_once "$work" build "$work/fifth" tools/setup.sh --game
    check "the second built after the first" [ "$(grep -c '^cmake build' "$SCENE/calls")" -eq 2 ]
}

# ---- two games side by side: tools/play.sh waits for another set-up, never for a game
section_games() {
    new_scene "$work/games" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/sixth"
    cat > "$SCENE/on-build" <<'GAME'
#!/usr/bin/env bash
printf '#!/usr/bin/env bash\ntouch "$SCENE/at-game.$QUENDREL_RUN_TAG"\nwhile [ -e "$SCENE/gate-game" ]; do sleep 0.05; done\n' \
    > build/quendrel
chmod +x build/quendrel
GAME
    chmod +x "$SCENE/on-build"
    touch "$SCENE/gate-game"
    local game game1 game2 run1 run2
    for game in 1 2; do
        script_started "$work/game$game.said" "$work/sixth" tools/play.sh
        eval "game$game=\$started run$game=\$run"
        check "game $game starts" wait_for test -e "$SCENE/at-game.$tag"
    done
    check "two games run side by side" still_running $run1
    rm -f "$SCENE/gate-game"
    check "the first game ends as it will" ended_with 0 $game1 has_ended $run1
    check "the second game ends as it will" ended_with 0 $game2 has_ended $run2
}

# The value of the cache entry NAME in the build folder.
cached() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# ---- a set-up for play and a test run share build/: neither changes what the other
# configured, so neither compiles again what the other built
section_game_build() {
    new_scene "$work/game-build" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    fake_checkout "$top" "$work/tested"
    run_script "$work/said" "$work/tested" tools/setup.sh
    check "a test run's set-up passes" [ $? -eq 0 ]
    : > "$SCENE/calls"
    setup "$work/tested" "$work/said"
    check "a set-up for play after it passes" [ $? -eq 0 ]
    check "it configures build/ no further" bash -c "! grep -q '^cmake configure' '$SCENE/calls'"
    check "build/ keeps the test run's warnings as errors" \
        [ "$(cached "$work/tested/build" QUENDREL_WERROR)" = ON ]
    check "build/ keeps the tests" [ "$(cached "$work/tested/build" QUENDREL_TESTS)" = ON ]

    fake_checkout "$top" "$work/played"
    setup "$work/played" "$work/said"
    check "a set-up for play in a new checkout passes" [ $? -eq 0 ]
    check "it leaves the tests out" [ "$(cached "$work/played/build" QUENDREL_TESTS)" = OFF ]
    check "it takes warnings as errors, as a test run does" \
        [ "$(cached "$work/played/build" QUENDREL_WERROR)" = ON ]
    run_script "$work/said" "$work/played" tools/setup.sh
    check "a test run's set-up after it passes" [ $? -eq 0 ]
    check "the warnings stay errors" [ "$(cached "$work/played/build" QUENDREL_WERROR)" = ON ]
}

# ---- a compiler that warns where ours does not still builds the game for play
section_game_build_warns() {
    new_scene "$work/game-warns" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    touch "$SCENE/compiler-warns"
    fake_checkout "$top" "$work/warned"
    : > "$SCENE/calls"
    setup "$work/warned" "$work/said"
    check "a compiler that warns still builds the game" [ $? -eq 0 ]
    check "the set-up says why it builds again" \
        grep -q "the game's build stopped at a warning of this compiler" "$work/said"
    check "it built again with warnings allowed" \
        [ "$(grep -c '^cmake build' "$SCENE/calls")" -eq 2 -a \
          "$(cached "$work/warned/build" QUENDREL_WERROR)" = OFF ]
    rm -f "$SCENE/compiler-warns"
}

# A scene whose builds of build-fuzz/ make fuzz targets that pass, each waiting first while
# $SCENE/gate-fuzz exists (having made at-fuzz.PID).
fuzz_scene() {
    new_scene "$1" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
    cat > "$SCENE/on-build" <<'FUZZ'
#!/usr/bin/env bash
case $1 in
*build-fuzz)
    mkdir -p "$1/fuzz"
    printf '#!/usr/bin/env bash\ntouch "$SCENE/at-fuzz.$$"\nwhile [ -e "$SCENE/gate-fuzz" ]; do sleep 0.05; done\n' \
        > "$1/fuzz/options"
    chmod +x "$1/fuzz/options" ;;
esac
FUZZ
    chmod +x "$SCENE/on-build"
}

# ---- the fuzz build in a moved checkout: what the fuzzers found and said is kept, what
# CMake made is made anew
section_fuzz_moved() {
    fuzz_scene "$work/fuzz-moved"
    fake_checkout "$top" "$work/fuzzed/quendrel"
    setup "$work/fuzzed/quendrel" "$work/said"
    run_script "$work/said" "$work/fuzzed/quendrel" fuzz/run.sh --replay-only options
    check "the fuzz targets replay" [ $? -eq 0 ]
    local found=(corpus/options/5f3a9c artifacts/options/crash-77e1d0 logs/options.log) file
    for file in "${found[@]}"; do
        echo "$file" > "$work/fuzzed/quendrel/build-fuzz/$file"
    done
    mkdir -p "$work/fuzzed/quendrel/build-fuzz/CMakeFiles"
    touch "$work/fuzzed/quendrel/build-fuzz/CMakeFiles/Makefile.cmake"
    mkdir -p "$work/moved"
    mv "$work/fuzzed/quendrel" "$work/moved/quendrel"
    run_script "$work/said" "$work/moved/quendrel" fuzz/run.sh --replay-only options
    check "they replay in the moved checkout" [ $? -eq 0 ]
    check "its build-fuzz/ is configured afresh, keeping what is not CMake's" \
        grep -q 'build-fuzz/ was configured elsewhere or against other SDL headers: configuring it afresh, keeping its corpus/ artifacts/ logs/$' \
        "$work/said"
    check "against its own place" \
        [ "$(cached "$work/moved/quendrel/build-fuzz" CMAKE_CACHEFILE_DIR)" = \
          "$work/moved/quendrel/build-fuzz" ]
    for file in "${found[@]}"; do
        check "the moved build-fuzz/ keeps ${file%%/*}/" \
            [ "$(cat "$work/moved/quendrel/build-fuzz/$file" 2>/dev/null)" = "$file" ]
    done
    check "what CMake made there is made anew" \
        [ ! -e "$work/moved/quendrel/build-fuzz/CMakeFiles/Makefile.cmake" ]
}

# ---- a set-up waits for the fuzz targets' build, which reads build-sdl/, and not for their
# run
section_fuzz_turn() {
    fuzz_scene "$work/fuzz-turn"
    fake_checkout "$top" "$work/fuzzing"
    setup "$work/fuzzing" "$work/said"
    rm -f "$SCENE"/at-cmake-build.* "$SCENE"/at-fuzz.*
    touch "$SCENE/gate-cmake-build" "$SCENE/gate-fuzz"
    script_started "$work/fuzz.said" "$work/fuzzing" fuzz/run.sh --replay-only options
    local fuzzing=$started fuzzing_run=$run
    check "the fuzz targets' build begins" wait_for exists "$SCENE/at-cmake-build.*"
    script_started "$work/setup.said" "$work/fuzzing" tools/setup.sh --game
    local setting_up=$started setting_up_run=$run
    check "the set-up gets as far as it can" wait_for waits_or_builds "$tag"
    check "a set-up waits while the fuzz targets are built" waits_in_flock "$tag"
    check "it says for what" grep -q 'another build is running in this checkout (fuzz/run.sh' \
        "$work/setup.said"
    rm -f "$SCENE/gate-cmake-build"
    check "it goes on while they run" wait_for has_ended $setting_up_run
    check "they are still running" still_running $fuzzing_run
    rm -f "$SCENE/gate-fuzz"
    check "the set-up passes" ended_with 0 $setting_up has_ended $setting_up_run
    check "their run passes" ended_with 0 $fuzzing has_ended $fuzzing_run
}

# ---- fuzz/run.sh waits for a test run in the checkout, whose own fuzzing it would race
section_fuzz_beside_tests() {
    fuzz_scene "$work/fuzz-beside"
    fake_checkout "$top" "$work/beside"
    setup "$work/beside" "$work/said"
    # A test run holds its turn: a process of its own, so that the fuzzing, started after it,
    # does not hold the same lock through a descriptor it inherits.
    local test_run
    mkdir -p "$work/beside/build-locks"
    touch "$SCENE/gate-test-run"
    flock "$work/beside/build-locks/tests" bash -c \
        'printf "tools/test.sh, process 1, since 00:00:00" > "$0.holder" && touch "$1/holds-tests" &&
         while [ -e "$1/gate-test-run" ]; do sleep 0.05; done' \
        "$work/beside/build-locks/tests" "$SCENE" &
    test_run=$!
    check "a test run holds its turn" wait_for test -e "$SCENE/holds-tests"
    rm -f "$SCENE"/at-cmake-build.*
    touch "$SCENE/gate-cmake-build"
    script_started "$work/fuzz.said" "$work/beside" fuzz/run.sh --replay-only options
    local fuzzing=$started fuzzing_run=$run fuzzing_tag=$tag
    check "the fuzzing gets as far as it can beside a test run" \
        wait_for waits_or_builds "$fuzzing_tag" 0
    check "it waits for the test run" waits_in_flock "$fuzzing_tag"
    check "it says for what" grep -q '^fuzz/run.sh: another test run is running in this checkout (tools/test.sh, process 1' \
        "$work/fuzz.said"
    check "it builds nothing meanwhile" absent "$SCENE/at-cmake-build.*"
    rm -f "$SCENE/gate-test-run" "$SCENE/gate-cmake-build"
    check "the test run lets go" ended_with 0 $test_run
    check "it passes once the test run has finished" ended_with 0 $fuzzing has_ended $fuzzing_run
}

run_sections "$@"
