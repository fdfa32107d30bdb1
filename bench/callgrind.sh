#!/usr/bin/env bash
# Counts the instructions of a frame under callgrind, from the frame benchmark's fixed
# short sequence: a frame of the heaviest shipped level in play (whole, and its input,
# animation and drawing) and a frame that only draws the background. The count is the
# same from run to run on one build, so two builds can be compared.
#
#     bash bench/callgrind.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/quendrel_framebench"
[ -x "$bench" ] || { echo "no $bench: build it first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
# Its files go in the build folder's own tmp/, never the machine's /tmp.
mkdir -p "$build/tmp"
out=$(mktemp -d "$build/tmp/callgrind.XXXXXX") && [ -d "$out" ] ||
    { echo "no folder for callgrind's output could be made in $build/tmp" >&2; exit 1; }
trap 'rm -rf "${out:?}"' EXIT

# Only the measured frames are collected (the bench switches collection on around them),
# and the mixer's thread is counted apart from the main thread.
valgrind --tool=callgrind --collect-atstart=no --separate-threads=yes \
    --callgrind-out-file="$out/cg" "$bench" --callgrind >"$out/bench.txt" 2>"$out/valgrind.txt"
read -r playFrames backgroundFrames < <(sed -n 's/^callgrind frames: //p' "$out/bench.txt")

# The main thread's dump whose trigger names the sequence.
dumpOf() {
    grep -l "^desc: Trigger: Client Request: $1\$" "$out"/cg.*-01
}
# Instructions of the dump, or of a function and everything it calls.
total() {
    sed -n 's/^summary: //p' "$1"
}
inclusive() {
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null \
        | grep -F "$2" | head -1 | awk '{ gsub(",", "", $1); print $1 }' || true
}
perFrame() {
    echo $(( ($1 + $2 / 2) / $2 ))
}
report() {
    local dump=$1 frames=$2 animate=$3 draw=$4
    local all anim drawn
    all=$(total "$dump")
    anim=$(inclusive "$dump" "$animate"); anim=${anim:-0}
    drawn=$(inclusive "$dump" "$draw"); drawn=${drawn:-0}
    printf '    %-12s %10s\n' input "$(perFrame $((all - anim - drawn)) "$frames")" \
        animation "$(perFrame "$anim" "$frames")" drawing "$(perFrame "$drawn" "$frames")" \
        "whole frame" "$(perFrame "$all" "$frames")"
}

head -1 "$out/bench.txt"
echo "instructions per frame of the level in play ($playFrames frames)"
report "$(dumpOf "heaviest level")" "$playFrames" "Timed<Game>::animate()" \
    "Timed<Game>::draw(SDL_Surface*)"
echo "instructions per frame that only draws the background ($backgroundFrames frames)"
report "$(dumpOf "background only")" "$backgroundFrames" "BackgroundOnly>::animate()" \
    "BackgroundOnly>::draw(SDL_Surface*)"
