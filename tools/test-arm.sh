#!/usr/bin/env bash
# Cross-builds the game, its benchmarks and its tests for 32-bit ARM Linux (armhf, the
# handheld's processor family) into build-arm/ and runs the tests under qemu-user, all but
# those labelled "forks": death tests and tests that run the game binary start this build's
# code as a new program, which user-mode emulation cannot do (HACKING.md).
#
# The armhf libraries are never installed on the machine. apt, told that the machine is
# armhf and has nothing installed, works in build-arm/apt/ alone: it resolves the whole
# closure of the -dev packages the build needs and downloads it, and the packages are
# unpacked into build-arm/sysroot/, which the compiler, pkg-config, CMake and qemu-arm use
# as the armhf system's root. Only native tools are installed (tools/packages.sh: the
# cross compiler, qemu-user and what the build runs), and only where missing. The sysroot is
# made anew only when the closure changes, the package lists fetched again only when a day
# old. JOBS=N builds and tests N at a time (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
PROG=tools/test-arm.sh
. tools/packages.sh
. tools/sysroot.sh

TRIPLE=arm-linux-gnueabihf
NATIVE=(cmake pkg-config g++-$TRIPLE qemu-user libxml2-utils vorbis-tools imagemagick)
ARMHF_DEV=(libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libxml2-dev libgtest-dev
           libbenchmark-dev)

install_missing "${NATIVE[@]}"

top=$PWD/build-arm
apt_dir=$top/apt
sysroot=$top/sysroot
mkdir -p "$apt_dir"/lists/partial "$apt_dir"/cache/archives/partial "$apt_dir"/state
touch "$apt_dir/status"
# The machine's sources.list and apt.conf.d still count, so its mirror settings hold.
APT=(apt-get -q -o APT::Architecture=armhf -o APT::Architectures::=armhf
     -o Dir::State="$apt_dir/state" -o Dir::State::Lists="$apt_dir/lists"
     -o Dir::State::status="$apt_dir/status" -o Dir::Cache="$apt_dir/cache"
     -o Dir::Cache::pkgcache="$apt_dir/cache/pkgcache.bin"
     -o Dir::Cache::srcpkgcache="$apt_dir/cache/srcpkgcache.bin"
     -o Dir::Cache::archives="$apt_dir/cache/archives"
     -o APT::Sandbox::User=root)

# Stops the script, with what apt said, when a step of making the sysroot fails.
failed() {
    say "the armhf sysroot could not be made: $1 failed:"
    grep -E '^(E|W|Err):' <<<"$2" >&2 || echo "$2" >&2
    say "the machine's packages are as they were, and no new sysroot was made"
    exit 1
}

fetched=0
fetch_lists() {
    local said
    if [ "${1:-}" = again ] || [ -z "$(find "$apt_dir/lists.stamp" -mmin -1440 2>/dev/null)" ]
    then
        # apt-get update says "W: Failed to fetch" and still succeeds when a source cannot be
        # reached; without its lists the closure cannot be had either.
        if ! said=$("${APT[@]}" update 2>&1) || grep -q '^\(E\|Err\):' <<<"$said"; then
            failed "apt-get update (fetching the armhf package lists)" "$said"
        fi
        touch "$apt_dir/lists.stamp"
        fetched=1
    fi
}

# The closure as apt resolves it: one "name version" line a package, sorted.
closure_of() {
    local said
    if ! said=$("${APT[@]}" -s install --no-install-recommends "${ARMHF_DEV[@]}" 2>&1); then
        failed "apt-get -s install (resolving the armhf packages)" "$said"
    fi
    sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p' <<<"$said" | LC_ALL=C sort
}

download() {
    "${APT[@]}" install -y --download-only --no-install-recommends "${ARMHF_DEV[@]}" 2>&1
}

make_sysroot() {
    local closure=$1 said made
    if ! said=$(download); then
        # Lists up to a day old can name versions the mirror has since replaced.
        [ $fetched -eq 0 ] ||
            failed "apt-get install --download-only (downloading the armhf packages)" "$said"
        fetch_lists again
        closure=$(closure_of)
        said=$(download) ||
            failed "apt-get install --download-only (downloading the armhf packages)" "$said"
    fi
    # Built under a temporary name and renamed when whole, so a half-made one is never used.
    made=$(mktemp -d "$top/sysroot.XXXXXX")
    local name version deb
    while read -r name version; do
        deb=$(ls "$apt_dir"/cache/archives/"${name}"_"${version/:/%3a}"_*.deb 2>/dev/null) ||
            { rm -rf "$made"; failed "finding $name $version among the downloads" ""; }
        echo "$deb"
    done <<<"$closure" > "$made.debs"
    if ! said=$(xargs -P "$(nproc)" -I{} dpkg-deb -x {} "$made" < "$made.debs" 2>&1); then
        rm -rf "$made" "$made.debs"
        failed "dpkg-deb -x (unpacking the armhf packages)" "$said"
    fi
    rm -f "$made.debs"
    merge_usr "$made"
    relative_links "$made"
    echo "$closure" > "$made/closure"
    rm -rf "$sysroot.old"
    [ ! -e "$sysroot" ] || mv "$sysroot" "$sysroot.old"
    mv "$made" "$sysroot"
    rm -rf "$sysroot.old"
    # What the sysroot is made of is kept beside it; the downloads are not needed again.
    rm -f "$apt_dir"/cache/archives/*.deb
}

started=$SECONDS
fetch_lists
closure=$(closure_of)
if [ "$(cat "$sysroot/closure" 2>/dev/null)" != "$closure" ]; then
    make_sysroot "$closure"
    echo "armhf sysroot: $(wc -l <<<"$closure") packages, made in $((SECONDS - started)) s"
else
    echo "armhf sysroot: $(wc -l <<<"$closure") packages, as they were (checked in" \
         "$((SECONDS - started)) s)"
fi

# A build-arm/ that an earlier version of this script configured found SDL through
# build-arm/sdl-dev and the armhf libraries installed on the machine, and its cache keeps
# what it found: it is configured afresh, against the sysroot.
if [ -d build-arm/sdl-dev ]; then
    rm -rf build-arm/sdl-dev build-arm/CMakeCache.txt build-arm/CMakeFiles
fi
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/$TRIPLE.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_WERROR=ON >/dev/null
cmake --build build-arm -j"$jobs"
(cd build-arm && ctest --output-on-failure -j"$jobs" -LE forks)
