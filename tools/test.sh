#!/usr/bin/env bash
# Checks that no include reaches a room above its own; sets the machine up, builds the game
# twice (plain, and with AddressSanitizer and UndefinedBehaviorSanitizer), checks that the
# shipped levels are what their generator makes, and runs every test in both builds (the
# scripts' own tests, which do not depend on the build, in the plain build only, and the
# soak in the sanitizer build only, as a step of its own); then, as a step of its own,
# replays the kept inputs of the fuzz targets and fuzzes each file reader briefly; last,
# cross-builds for 32-bit ARM and runs the tests there under emulation (tools/test-arm.sh).
# Each step that installs packages fails, naming what changed, should it change a package
# the machine had or leave one not fully installed (tools/packages.sh): native tools may be
# added, nothing else. One run at a time in a checkout: a second waits for the first. A
# set-up (tools/play.sh's too) waits while this run builds build/ and runs its tests, and
# while the fuzz targets are built (they read build-sdl/, which a set-up may make anew); the
# sanitizer build's tests, the soak, the fuzzing and the ARM step go on beside it. Ctrl-C
# ends the run within a few seconds, at any step, leaving nothing running, and so does a
# SIGKILL of this script alone where it leads its process group, as a terminal's job does
# (tools/steps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
PROG=tools/test.sh
. tools/packages.sh
. tools/lock.sh
. tools/steps.sh
# Every package its steps install, asked about before anything starts.
can_install "${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${ARM_PACKAGES[@]}" || exit 1
take_turn tests "test run" build-asan build-fuzz
take_turn build build build
echo "== includes: each names its folder, none reaches upward"
python3 tools/checklayers.py
bash tools/setup.sh --sanitize
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# As many tests at once as there are processors, however busy the machine is. ctest's
# --test-load starts no test while the load average is above its bound: on a machine that
# other work keeps busy it started none in twenty minutes. Each test's limit holds with room
# to spare under such load, and a wait in a test ends at the program's own sign.
jobs=$(nproc)

# data/levels is generated and committed; a hand edit there, or a change to the generator
# without its output, shows here. (The pictures and sounds take over a minute to remake:
# HACKING.md says how to check them by hand.)
echo "== generated data: tools/makelevels remade into build/generated-data/ equals data/levels"
# The folder is build/'s, whose turn this run holds, so that a run killed outright leaves
# nothing outside the checkout; the next run makes it afresh.
made=build/generated-data
rm -rf "$made"
python3 tools/makelevels/makelevels.py --data "$made" >/dev/null
diff -r "$made/levels" data/levels
rm -rf "$made"

echo "== plain build"
ctest_step build --output-on-failure -j"$jobs"
echo "== plain build, every test in one process, shuffled: none may lean on what another left"
# A new order each run, from a seed said here, so an order that fails can be run again.
seed=$(( ($(date +%s) + RANDOM) % 99999 + 1 ))
echo "   seed $seed; this order again: cd build && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy"
echo "   ./quendrel_tests --gtest_shuffle --gtest_random_seed=$seed"
TMPDIR=$PWD/build/tmp step -C build ./quendrel_tests --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$seed"
# build/ is done with: a set-up may go on meanwhile (fuzz/run.sh takes the turn again for
# its build).
end_turn build
# The scripts' own tests (labelled scripts) do not depend on the build's flags: the plain
# build's step has run them.
echo "== sanitizer build"
ctest_step build-asan --output-on-failure -j"$jobs" -LE 'soak|scripts'

echo "== soak: every shipped level in turn for 100,000 frames, in the sanitizer build"
ctest_step build-asan --output-on-failure -L soak

echo "== fuzz: the kept inputs and seeds of every file reader, then each fuzzed 8 s"
bash fuzz/run.sh --seconds 8

# build-asan/ and build-fuzz/ are done with: another test run may go on meanwhile.
end_turn tests
echo "== ARM: the cross build's tests under qemu-user, all but those labelled forks (and scripts)"
bash tools/test-arm.sh
