#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, play and test the game, then builds
# it into build/ (and, with --sanitize, a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/). With --game, only what building and running
# the game needs is installed and only the game is built (what tools/play.sh asks for).
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"

GAME_PACKAGES=(build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev
               libsdl-mixer1.2-dev libxml2-dev)
# The tests, the benchmarks, the fuzz targets, the headless runs and the asset generator.
TEST_PACKAGES=(libxml2-utils libgtest-dev googletest libbenchmark-dev imagemagick xvfb
               xdotool vorbis-tools clang libclang-rt-14-dev valgrind python3-pil
               fonts-dejavu-core)

PACKAGES=("${GAME_PACKAGES[@]}")
[ "$mode" = "--game" ] || PACKAGES+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
if [ "$mode" = "--game" ]; then
    # A build/ already set up with the tests keeps them; a fresh one leaves them out, since
    # their packages were not installed.
    # their packages were not installed. A player's compiler may warn where ours does not, so
    # warnings never stop this build, even in a build/ that the test builds set up.
    if [ -f build/CMakeCache.txt ]; then
        cmake -S . -B build -DQUENDREL_WERROR=OFF >/dev/null
    else
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_TESTS=OFF \
              -DQUENDREL_WERROR=OFF >/dev/null
    fi
    cmake --build build -j"$jobs" --target quendrel
else
    # The test builds are where this project decides the compiler and flags: warnings are
    # errors there.
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_TESTS=ON \
          -DQUENDREL_WERROR=ON >/dev/null
    cmake --build build -j"$jobs"
fi
if [ "$mode" = "--sanitize" ]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUENDREL_SANITIZE=ON \
          -DQUENDREL_WERROR=ON >/dev/null
    cmake --build build-asan -j"$jobs"
fi
mkdir -p data/run
