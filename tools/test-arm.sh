#!/usr/bin/env bash
# Cross-builds the game, its benchmarks and its tests for 32-bit ARM Linux (armhf, the
# handheld's processor family) into build-arm/ and runs the tests under qemu-user, all but
# those labelled "forks": death tests and tests that run the game binary start this build's
# code as a new program, which user-mode emulation cannot do (HACKING.md). Installs what a
# fresh Debian machine lacks first, as tools/setup.sh does. JOBS=N builds and tests N at a
# time (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

TRIPLE=arm-linux-gnueabihf
NATIVE=(cmake pkg-config g++-$TRIPLE qemu-user libxml2-utils vorbis-tools imagemagick)
# The armhf libraries the game links, installed beside the native ones. SDL 1.2's three -dev
# packages cannot be: they are not multi-arch, and the armhf ones would replace the native
# ones. So only SDL's libraries are installed, and what the build needs of the -dev packages
# is unpacked into build-arm/sdl-dev.
ARMHF=(libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2 libxml2-dev libgtest-dev
       libbenchmark-dev)
SDL_DEV=(libsdl1.2-dev:libsdl1.2debian libsdl-image1.2-dev:libsdl-image1.2
         libsdl-mixer1.2-dev:libsdl-mixer1.2)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

missing=()
for p in "${NATIVE[@]}"; do
    installed "$p" || missing+=("$p")
done
for p in "${ARMHF[@]}"; do
    installed "$p:armhf" || missing+=("$p:armhf")
done
if [ ${#missing[@]} -gt 0 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx armhf; then
        $SUDO dpkg --add-architecture armhf
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# Each -dev package's pkg-config files and link names, pointed at the installed libraries;
# the headers are the same for every architecture and come from the native packages.
mkdir -p build-arm
dev=$PWD/build-arm/sdl-dev
for pair in "${SDL_DEV[@]}"; do
    package=${pair%%:*}
    version=$(dpkg-query -W -f='${Version}' "${pair#*:}:armhf")
    stamp="$dev/$package.version"
    [ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && continue
    unpacked=$(mktemp -d)
    # Said only on failure: as root, apt warns each time that its own user cannot write here.
    if ! said=$(cd "$unpacked" && apt-get download -qq "$package:armhf=$version" 2>&1 \
                && dpkg-deb -x ./*.deb root 2>&1); then
        echo "$said" >&2
        exit 1
    fi
    mkdir -p "$dev/lib/pkgconfig"
    for pc in "$unpacked"/root/usr/lib/$TRIPLE/pkgconfig/*.pc; do
        sed "s|^libdir=.*|libdir=$dev/lib|" "$pc" > "$dev/lib/pkgconfig/$(basename "$pc")"
    done
    for link in "$unpacked"/root/usr/lib/$TRIPLE/*.so; do
        ln -sf "/usr/lib/$TRIPLE/$(readlink "$link")" "$dev/lib/$(basename "$link")"
    done
    rm -rf "$unpacked"
    echo "$version" > "$stamp"
done

jobs=${JOBS:-$(nproc)}
cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/$TRIPLE.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_WERROR=ON -DCMAKE_PREFIX_PATH="$dev" \
      >/dev/null
cmake --build build-arm -j"$jobs"
(cd build-arm && ctest --output-on-failure -j"$jobs" -LE forks)
