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
# made anew only when the closure changes or a file it was made with has gone, the package
# lists fetched again only when a day old; offline, the step goes on with the sysroot it has.
# One run at a time in a checkout: a second waits for the first (tools/lock.sh). Ctrl-C
# ends the run within a few seconds, its tests with it (tools/steps.sh). JOBS=N builds and
# tests N at a time (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
PROG=tools/test-arm.sh
. tools/packages.sh
. tools/sysroot.sh
. tools/lock.sh
. tools/steps.sh

can_install "${ARM_PACKAGES[@]}" || exit 1

TRIPLE=arm-linux-gnueabihf
ARMHF_DEV=(libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libxml2-dev libgtest-dev
           libbenchmark-dev)
# What making the sysroot takes at its peak: the downloads (about 110 MB) beside the
# unpacked sysroot (about 380 MB), with apt's lists and cache (about 90 MB) when they are
# fetched anew. The build takes about BUILD_MB more.
SYSROOT_MB=600
BUILD_MB=200

take_turn arm "ARM build" build-arm

top=$PWD/build-arm
apt_dir=$top/apt
sysroot=$top/sysroot
# What an interrupted run left half-made; the lock keeps any other run from making one now.
rm -rf "$top"/sysroot.?????? "$top"/sysroot.??????.* "$sysroot.old"
made=""
# The machine's packages as they were before the step, in build-arm/ (whose turn this run
# holds), so that a run killed outright leaves nothing outside the checkout.
packages=$top/packages.before
trap '[ -z "$made" ] || rm -rf "$made" "$made.debs" "$made.files"; rm -f "$packages"
      packages_clean_up; end_watch' EXIT

install_missing "${ARM_PACKAGES[@]}"
# What the rest makes in a temporary folder, the compilers and the tests under qemu-arm
# among them, goes in build-arm/tmp/, which this run emptied as it took the folder's turn.
# (The install's records, above, are made where root alone may change them.)
export TMPDIR=$top/tmp

mkdir -p "$apt_dir"/lists/partial "$apt_dir"/cache/archives/partial "$apt_dir"/state \
         "$apt_dir"/log
touch "$apt_dir/status"
private_apt_options "$apt_dir"
APT=(apt-get -q "${PRIVATE_APT[@]}")

# Stops the script, with what apt said, when a step of making the sysroot fails. A full disk
# is said as such, in a few lines rather than one for every file that could not be written.
failed() {
    say "the armhf sysroot could not be made: $1 failed:"
    if grep -q 'No space left on device' <<<"$2"; then
        say "there is no space left on the device of build-arm/ ($(free_mb) MB free; making" \
            "the sysroot needs about $SYSROOT_MB MB):"
        grep -m 1 'No space left on device' <<<"$2" >&2
    else
        grep -E '^(E|W|Err):' <<<"$2" >&2 || head -n 20 <<<"$2" >&2
    fi
    say "the machine's packages are as they were, and no new sysroot was made"
    exit 1
}

free_mb() {
    df -Pm "$top" | awk 'NR == 2 { print $4 }'
}
# Stops the script before a step that needs more room than the disk has.
need_space() {
    local needed=$1 what=$2 free
    free=$(free_mb)
    if [ "$free" -lt "$needed" ]; then
        say "$what needs about $needed MB free in build-arm/, and its device has $free MB:" \
            "no space for it. Free some room and run this again."
        exit 1
    fi
}

# The sysroot's files and links, as the folder below the current one holds them, sorted;
# what it says of itself (its closure and this list) is left out.
list_files() {
    find . -mindepth 1 ! -type d ! -path ./closure ! -path ./files -printf '%P\n' | LC_ALL=C sort
}

# Whether the sysroot is whole: made to the end, with every file it was made with still
# there. Says what is missing otherwise.
sysroot_whole() {
    [ -f "$sysroot/closure" ] && [ -f "$sysroot/files" ] || return 1
    local missing
    missing=$(cd "$sysroot" && list_files | LC_ALL=C comm -23 files -)
    [ -z "$missing" ] && return 0
    say "armhf sysroot: $(wc -l <<<"$missing") of the files it was made with are gone" \
        "($(head -n 3 <<<"$missing" | tr '\n' ' ')...): it is made again"
    return 1
}

fetched=0
fetch_lists() {
    local said
    if [ "${1:-}" = again ] || [ -z "$(find "$apt_dir/lists.stamp" -mmin -1440 2>/dev/null)" ]
    then
        # apt-get update says "W: Failed to fetch" and still succeeds when a source cannot be
        # reached; without its lists the closure cannot be had either.
        if ! said=$("${APT[@]}" update 2>&1) || grep -q '^\(E\|Err\):' <<<"$said"; then
            if [ "${1:-}" != again ] && [ $whole -eq 1 ]; then
                say "warning: the armhf package lists could not be refreshed; going on with" \
                    "the sysroot as it is, and the lists of" \
                    "$(date -r "$apt_dir/lists.stamp" '+%Y-%m-%d %H:%M' 2>/dev/null)":
                grep -E -m 3 '^(E|W|Err):' <<<"$said" >&2 || true
                return 0
            fi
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
    local closure=$1 said
    need_space $SYSROOT_MB "Making the armhf sysroot"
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
    made=$(mktemp -d "$top/sysroot.XXXXXX") && [ -d "$made" ] ||
        failed "mktemp (making the new sysroot's folder in build-arm/)" "E: no folder was made"
    local name version deb
    while read -r name version; do
        deb=$(ls "$apt_dir"/cache/archives/"${name}"_"${version/:/%3a}"_*.deb 2>/dev/null) ||
            failed "finding $name $version among the downloads" \
                   "E: no ${name}_${version}_*.deb in build-arm/apt/cache/archives"
        echo "$deb"
    done <<<"$closure" > "$made.debs"
    if ! said=$(xargs -P "$(nproc)" -I{} dpkg-deb -x {} "$made" < "$made.debs" 2>&1); then
        failed "dpkg-deb -x (unpacking the armhf packages)" "$said"
    fi
    rm -f "$made.debs"
    merge_usr "$made"
    relative_links "$made"
    (cd "$made" && list_files) > "$made.files"
    mv "$made.files" "$made/files"
    echo "$closure" > "$made/closure"
    rm -rf "$sysroot.old"
    [ ! -e "$sysroot" ] || mv "$sysroot" "$sysroot.old"
    mv "$made" "$sysroot"
    made=""
    rm -rf "$sysroot.old"
    # What the sysroot is made of is kept beside it; the downloads are not needed again.
    rm -f "$apt_dir"/cache/archives/*.deb
}

# Nothing here installs on the machine; the packages are compared around the step even so,
# so that the promise is kept to the letter.
mkdir -p "$top"
bash tools/samepackages.sh record "$packages"
started=$SECONDS
whole=0
! sysroot_whole || whole=1
fetch_lists
closure=$(closure_of)
if [ $whole -eq 0 ] || [ "$(cat "$sysroot/closure")" != "$closure" ]; then
    make_sysroot "$closure"
    echo "armhf sysroot: $(wc -l <<<"$closure") packages, made in $((SECONDS - started)) s"
else
    echo "armhf sysroot: $(wc -l <<<"$closure") packages, as they were (checked in" \
         "$((SECONDS - started)) s)"
fi
bash tools/samepackages.sh compare "$packages"

# A build-arm/ configured at another path (the checkout was moved), against a sysroot of
# other packages, or by an earlier version of this script (which found SDL through
# build-arm/sdl-dev and armhf libraries installed on the machine), keeps what it found in its
# cache: it is configured afresh, against the sysroot. The toolchain file is given only then;
# CMake keeps it, and says that a second one given is not used.
against="$top with the sysroot of $(sha256sum < "$sysroot/closure" | cut -c 1-16)"
if [ -e "$top/CMakeCache.txt" ] &&
   [ "$(cat "$top/configured-against" 2>/dev/null)" != "$against" ]; then
    say "build-arm/ was configured elsewhere, against another sysroot or by an earlier" \
        "version: configuring it afresh"
    find "$top" -mindepth 1 -maxdepth 1 ! -name apt ! -name sysroot ! -name tmp -exec rm -rf {} +
fi
toolchain=()
if [ ! -e "$top/CMakeCache.txt" ]; then
    need_space $BUILD_MB "The ARM build"
    toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/$TRIPLE.cmake)
fi
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-arm "${toolchain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUENDREL_WERROR=ON >/dev/null
echo "$against" > "$top/configured-against"
cmake --build build-arm -j"$jobs"
# The scripts' own tests (labelled scripts) do not depend on the build: the plain build's
# step of tools/test.sh runs them.
ctest_step build-arm --output-on-failure -j"$jobs" -LE 'forks|scripts'
