#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/fuzz/ (clang++ with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer), replays the kept inputs and the seeds through each, then
# fuzzes each target for the given time, all targets in parallel.
#
#   bash fuzz/run.sh [--seconds N] [--replay-only] [TARGET...]
#
# QUENDREL_FUZZ_BUILD names another build folder (default build-fuzz/), which is configured
# afresh when it was configured at another path or against other SDL headers
# (tools/buildfolder.sh). One run at a time in a checkout, and none beside a test run
# (tools/test.sh) but its own; a set-up (tools/setup.sh) waits for the build alone, since the
# build reads build-sdl/, which a set-up may make anew (tools/lock.sh).
#
# Targets: options theme font fastesttime editorlevel level game (all by default). New
# inputs the fuzzers find go to build-fuzz/corpus/TARGET/, crashes to
# build-fuzz/artifacts/TARGET/, and each run's output to build-fuzz/logs/TARGET.log. An
# input that once failed and has been mended is kept in fuzz/corpus/TARGET/, where the
# normal test run replays it as well. A build folder configured afresh keeps those three
# folders: they are this script's, not CMake's. Ctrl-C ends the run within a few seconds,
# the fuzzers with it (tools/steps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
PROG=fuzz/run.sh
. tools/lock.sh
. tools/buildfolder.sh
. tools/steps.sh

seconds=600
replayOnly=0
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --replay-only) replayOnly=1; shift ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(options theme font fastesttime editorlevel level game)

# Absolute paths: the targets work in a temporary tree of their own.
command -v clang++ >/dev/null || { echo "fuzz/run.sh needs clang++ (and libFuzzer)"; exit 1; }
build="${QUENDREL_FUZZ_BUILD:-$(pwd)/build-fuzz}"
src="$(pwd)/fuzz"
# What the fuzzers found and said, kept when the build folder is configured afresh.
BUILD_KEEPS=(corpus artifacts logs)
# The build and the targets make their temporary files (each target its working tree) in the
# build folder's tmp/, which this run empties as it takes the folder's turn: what a target
# that crashed or was killed left there goes with the next run.
take_turn tests "test run" "$build"
make_tmp "$build"
export TMPDIR=$build/tmp
take_turn build build
# The g++ builds hold the warnings to zero; clang's own extra warnings do not stop fuzzing.
configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_FUZZ=ON \
          -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQUENDREL_WERROR=OFF
compile "$build" -j"$(nproc)" >/dev/null
end_turn build

# An allocation too big to be had returns null, as it does outside the sanitizer: the
# image loader asks for whatever size a header claims and copes with a refusal.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The kept inputs and the seeds, each read once.
for t in "${targets[@]}"; do
    mkdir -p "$src/corpus/$t" "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
    if ! step "$build/fuzz/$t" -runs=0 "$src/corpus/$t" "$src/seeds/$t" \
            >"$build/logs/$t-replay.log" 2>&1; then
        echo "$t: replay FAILED (see $build/logs/$t-replay.log)"
        exit 1
    fi
done
echo "replayed the kept inputs and seeds of: ${targets[*]}"
[ "$replayOnly" -eq 0 ] || exit 0

pids=()
for t in "${targets[@]}"; do
    # Every target but the font image reads XML and gets the XML words as well.
    case "$t" in
    editorlevel|level) words=("$src/dict/level.dict") ;;
    *) words=("$src/dict/$t.dict") ;;
    esac
    [ "$t" = font ] || words+=("$src/dict/xml.dict")
    cat "${words[@]}" >"$build/logs/$t.dict"
    step_started "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" -dict="$build/logs/$t.dict" \
        "$build/corpus/$t" "$src/corpus/$t" "$src/seeds/$t" >"$build/logs/$t.log" 2>&1
    pids+=("$step")
done

status=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    if step_ended "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$t.log" |
               awk '{print $2}')
        echo "$t: ${seconds}s, ${runs:-?} inputs, no fault"
    else
        echo "$t: FAULT (see $build/logs/$t.log and $build/artifacts/$t/)"
        status=1
    fi
done
exit $status
