#!/usr/bin/env bash
# cmake/arm-linux-gnueabihf.cmake reads the pkg-config files of the armhf sysroot alone:
# neither a user's PKG_CONFIG_PATH nor a CMAKE_PREFIX_PATH brings in a description of the
# machine's own (a project that enables no language needs no cross compiler to say so).
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/check.sh"
test_folder work
# The removal finishes whatever has become of the test's output: were it a pipe whose
# reader has gone, rm would end at the first word it said there.
trap 'trap "" PIPE; rm -rf "$work"' EXIT
m=arm-linux-gnueabihf

mkdir -p "$work/machine/lib/pkgconfig" "$work/probe"
description() {
    printf 'prefix=/usr\nincludedir=${prefix}/include/%s\nName: sdl\nDescription: %s\n' "$1" "$1"
    printf 'Version: 1\nCflags: -I${includedir}\n'
}
description machine > "$work/machine/lib/pkgconfig/sdl.pc"
cat > "$work/probe/CMakeLists.txt" <<'PROBE'
cmake_minimum_required(VERSION 3.16)
project(probe NONE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED sdl)
message(STATUS "found: ${SDL_INCLUDE_DIRS}")
PROBE

# A sysroot at a path with a space in it, as in a checkout whose path has one, too.
for sysroot in "$work/sysroot" "$work/arm sysroot"; do
    mkdir -p "$sysroot/usr/include" "$sysroot/usr/lib/$m/pkgconfig"
    description armhf > "$sysroot/usr/lib/$m/pkgconfig/sdl.pc"
    # name | the environment a user might have
    while IFS='|' read -r name environment; do
        rm -rf "$work/build"
        said=$(env ${environment:+"$environment"} cmake -S "$work/probe" -B "$work/build" \
                   -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$m.cmake" \
                   -DQUENDREL_ARM_SYSROOT="$sysroot" 2>&1)
        check "$name, the sysroot at ${sysroot#"$work"/}: the sysroot's description is read" \
            grep -qxF -- "-- found: $sysroot/usr/include/armhf" <<<"$said"
        [ $failed -eq 0 ] || { echo "$said"; break 2; }
    done <<ROWS
nothing set|
a PKG_CONFIG_PATH of the machine's|PKG_CONFIG_PATH=$work/machine/lib/pkgconfig
a CMAKE_PREFIX_PATH of the machine's|CMAKE_PREFIX_PATH=$work/machine
ROWS
done

checks_end
