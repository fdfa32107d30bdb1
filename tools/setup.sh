#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, play and test the game, then builds
# it into build/ (and, with --sanitize, a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/). With --game, only what building and running
# the game needs is installed and only the game is built (what tools/play.sh asks for).
# No package already installed is changed or removed (tools/packages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
PROG=tools/setup.sh
. tools/packages.sh

mode="${1:-}"

# SDL 1.2's -dev packages are not installed: through PulseAudio's they need GLib's, which
# apt keeps at the version of the installed GLib, and a fresh machine's GLib is often one
# that the lists no longer offer. The build needs only their headers, pkg-config files and
# link names, so unless they are installed already those are unpacked into build-sdl/ at
# the version of the SDL libraries installed here (CMakeLists.txt looks there).
SDL_LIBS=(libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2)
SDL_DEV=(libsdl1.2-dev:libsdl1.2debian libsdl-image1.2-dev:libsdl-image1.2
         libsdl-mixer1.2-dev:libsdl-mixer1.2)
GAME_PACKAGES=(build-essential cmake pkg-config "${SDL_LIBS[@]}" libxml2-dev)
# The tests, the benchmarks, the fuzz targets, the headless runs and the asset generator.
TEST_PACKAGES=(libxml2-utils libgtest-dev googletest libbenchmark-dev imagemagick xvfb
               xdotool vorbis-tools clang libclang-rt-14-dev valgrind python3-pil
               fonts-dejavu-core)

PACKAGES=("${GAME_PACKAGES[@]}")
[ "$mode" = "--game" ] || PACKAGES+=("${TEST_PACKAGES[@]}")
install_missing "${PACKAGES[@]}"

# Unpacks SDL's -dev packages into build-sdl/, or removes that folder where they are
# installed. Made under a temporary name and renamed when whole; made anew only when the
# installed libraries' versions change.
unpack_sdl_dev() {
    local dev=build-sdl all=1 pair
    for pair in "${SDL_DEV[@]}"; do
        installed "${pair%%:*}" || all=0
    done
    if [ $all -eq 1 ]; then
        rm -rf "$dev"
        return 0
    fi
    local versions="" package
    for pair in "${SDL_DEV[@]}"; do
        versions+="${pair%%:*}=$(dpkg-query -W -f='${Version}' "${pair#*:}")"$'\n'
    done
    [ "$(cat "$dev/versions" 2>/dev/null)"$'\n' = "$versions" ] && return 0
    local multiarch made said pc link
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    made=$(mktemp -d "$PWD/build-sdl.XXXXXX")
    mkdir -p "$made/debs" "$made/root" "$made/include" "$made/lib/pkgconfig"
    # Said only on failure: as root, apt warns each time that its own user cannot write here.
    for package in $versions; do
        if ! said=$(cd "$made/debs" && apt-get download -qq "$package" 2>&1 \
                    && dpkg-deb -x ./"${package%%=*}"_*.deb ../root 2>&1); then
            say "SDL's headers could not be had ($package):"
            echo "$said" >&2
            rm -rf "$made"
            return 1
        fi
    done
    cp -a "$made/root/usr/include/SDL" "$made/include/"
    for pc in "$made"/root/usr/lib/"$multiarch"/pkgconfig/*.pc; do
        # The game includes <SDL/SDL.h>, which the system's own include folder gives.
        sed -e "s|^prefix=.*|prefix=$PWD/$dev|" -e 's|^libdir=.*|libdir=${prefix}/lib|' \
            -e 's|^Cflags: |Cflags: -I${includedir} |' \
            "$pc" > "$made/lib/pkgconfig/$(basename "$pc")"
    done
    for link in "$made"/root/usr/lib/"$multiarch"/*.so; do
        ln -s "/usr/lib/$multiarch/$(readlink "$link")" "$made/lib/$(basename "$link")"
    done
    rm -rf "$made/debs" "$made/root"
    printf '%s' "$versions" > "$made/versions"
    rm -rf "$dev"
    mv "$made" "$dev"
}
unpack_sdl_dev

jobs=$(nproc)
if [ "$mode" = "--game" ]; then
    # A build/ already set up with the tests keeps them; a fresh one leaves them out, since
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
