#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, play and test the game, then builds
# it into build/ (and, with --sanitize, a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/). With --game, only what building and running
# the game needs is installed and only the game is built (what tools/play.sh asks for).
# No package already installed is changed or removed (tools/packages.sh). One set-up at a
# time in a checkout: a second waits for the first (tools/lock.sh), and one with --sanitize
# for a test run (tools/test.sh) too.
set -euo pipefail
cd "$(dirname "$0")/.."
PROG=tools/setup.sh
. tools/packages.sh
. tools/lock.sh
. tools/buildfolder.sh

mode="${1:-}"

# SDL 1.2's -dev packages are not installed: through PulseAudio's they need GLib's, which
# apt keeps at the version of the installed GLib, and a fresh machine's GLib is often one
# that the lists no longer offer. The build needs only their headers, pkg-config files and
# link names, so unless they are installed already those are unpacked into build-sdl/ at
# the version of the SDL libraries installed here (CMakeLists.txt looks there).
PACKAGES=("${GAME_PACKAGES[@]}")
[ "$mode" = "--game" ] || PACKAGES+=("${TEST_PACKAGES[@]}")
can_install "${PACKAGES[@]}" || exit 1

# build-asan/ is a test run's (tools/test.sh), build/ and build-sdl/ every set-up's.
[ "$mode" != "--sanitize" ] || take_turn tests "test run"
take_turn build build

# What a set-up that was interrupted left half-made; a finished one leaves nothing else
# under these names, and the lock keeps any other from making one now.
rm -rf build-sdl.??????
made=""
trap '[ -z "$made" ] || rm -rf "$made"; packages_clean_up' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

install_missing "${PACKAGES[@]}"

# Asked only where the headers are unpacked: dpkg-architecture is a Perl program, slow to
# start on a busy machine.
multiarch=""
lists_fetched=0

# The versions of DEV the lists offer for the installed library at VERSION, best first:
# VERSION itself, then those of the same upstream release, newest first (the headers of one
# release do not change between Debian revisions).
dev_candidates() {
    local dev=$1 version=$2 v
    offered "$dev" "$version" && echo "$version"
    apt-cache madison "$dev" | awk -F'|' '{ gsub(/ /, "", $2); print $2 }' |
        while read -r v; do
            [ "$v" = "$version" ] || [ "${v%-*}" != "${version%-*}" ] || echo "$v"
        done | awk '!seen[$0]++'
}

# Whether every link name the unpacked package gives leads to a library installed here.
links_lead_here() {
    local root=$1 link
    for link in "$root"/usr/lib/"$multiarch"/*.so; do
        [ -L "$link" ] || continue
        [ -e "/usr/lib/$multiarch/$(basename "$(readlink "$link")")" ] || return 1
    done
}

# Downloads and unpacks the -dev package of one SDL library into ROOT, the version it took
# on stdout. Status 1, saying why, when a download or unpack fails; 2 when no version
# offered fits.
unpack_one() {
    local dev=$1 lib=$2 version=$3 root=${4:?unpack_one: no root given} candidate said
    local scratch="${made:?unpack_one: no folder made}/one"
    for candidate in $(dev_candidates "$dev" "$version"); do
        rm -rf "$scratch"
        mkdir -p "$scratch/debs" "$scratch/root"
        # Said only on failure: as root, apt warns each time that its own user cannot write
        # here.
        if ! said=$(cd "$scratch/debs" && apt-get download -qq "$dev=$candidate" 2>&1 \
                    && dpkg-deb -x ./"$dev"_*.deb ../root 2>&1); then
            say "SDL's headers could not be had ($dev=$candidate):"
            echo "$said" >&2
            return 1
        fi
        if links_lead_here "$scratch/root"; then
            [ "$candidate" = "$version" ] ||
                say "$dev $version is not offered; its headers come from $candidate," \
                    "of the same release, whose link names lead to the installed $lib"
            cp -a "$scratch/root/." "$root/"
            rm -rf "$scratch"
            echo "$candidate"
            return 0
        fi
    done
    rm -rf "$scratch"
    return 2
}

# Unpacks SDL's -dev packages into build-sdl/, or removes that folder where they are
# installed. Made under a temporary name and renamed when whole; made anew only when the
# installed libraries' versions change. Its pkg-config files name it by their own place
# (${pcfiledir}), so it serves wherever the checkout is moved or copied.
unpack_sdl_dev() {
    local dev=build-sdl pair name version
    if [ -z "$(missing_packages "${SDL_DEV[@]%%:*}")" ]; then
        rm -rf "$dev"
        return 0
    fi
    # The libraries' versions, in one query for the three (see missing_packages).
    local -A version_of=()
    while read -r name version; do
        version_of[$name]=$version
    done < <(dpkg-query -W -f='${Package} ${Version}\n' "${SDL_DEV[@]#*:}")
    local versions=""
    for pair in "${SDL_DEV[@]}"; do
        versions+="${pair%%:*}=${version_of[${pair#*:}]}"$'\n'
    done
    # One made by an earlier version of this script (it has no list of what was unpacked)
    # named its own absolute path in its pkg-config files: it is made anew.
    [ "$(cat "$dev/versions" 2>/dev/null)"$'\n' = "$versions" ] && [ -f "$dev/unpacked" ] &&
        return 0
    local package lib took unpacked="" status pc link
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    made=$(mktemp -d "$PWD/build-sdl.XXXXXX") && [ -d "$made" ] ||
        { say "no folder could be made in the checkout for SDL's headers"; return 1; }
    mkdir -p "$made/root" "$made/include" "$made/lib/pkgconfig"
    for pair in "${SDL_DEV[@]}"; do
        package=${pair%%:*}
        lib=${pair#*:}
        version=${version_of[$lib]}
        status=0
        took=$(unpack_one "$package" "$lib" "$version" "$made/root") || status=$?
        if [ $status -eq 2 ] && [ $lists_fetched -eq 0 ]; then
            # Lists older than the machine's libraries may not know the release yet.
            refresh_lists
            lists_fetched=1
            status=0
            took=$(unpack_one "$package" "$lib" "$version" "$made/root") || status=$?
        fi
        if [ $status -eq 2 ]; then
            say "no $package of the release of the installed $lib $version is offered" \
                "whose link names lead to the libraries installed here. Install $package" \
                "yourself (apt-get install $package), or bring $lib up to date first" \
                "(apt-get install $lib), then run this again."
        fi
        [ $status -eq 0 ] || return 1
        unpacked+="$package=$took"$'\n'
    done
    cp -a "$made/root/usr/include/SDL" "$made/include/"
    for pc in "$made"/root/usr/lib/"$multiarch"/pkgconfig/*.pc; do
        # The game includes <SDL/SDL.h>, which the system's own include folder gives.
        sed -e 's|^prefix=.*|prefix=${pcfiledir}/../..|' -e 's|^libdir=.*|libdir=${prefix}/lib|' \
            -e 's|^includedir=.*|includedir=${prefix}/include|' \
            -e 's|^Cflags: |Cflags: -I${includedir} |' \
            "$pc" > "$made/lib/pkgconfig/$(basename "$pc")"
    done
    for link in "$made"/root/usr/lib/"$multiarch"/*.so; do
        ln -s "/usr/lib/$multiarch/$(basename "$(readlink "$link")")" \
              "$made/lib/$(basename "$link")"
    done
    rm -rf "$made/root"
    printf '%s' "$versions" > "$made/versions"
    printf '%s' "$unpacked" > "$made/unpacked"
    rm -rf "$dev"
    mv "$made" "$dev"
    made=""
}
unpack_sdl_dev

jobs=$(nproc)
# Builds the game into build/. A player's compiler may warn where ours does not: a build
# that stops at a warning made an error is configured with warnings allowed and built again.
build_game() {
    local said=build/game-build.log status=0
    compile build -j"$jobs" --target quendrel 2>&1 | tee "$said" || status=$?
    if [ $status -ne 0 ] && grep -q -- '\[-Werror' "$said"; then
        say "the game's build stopped at a warning of this compiler, made an error for the" \
            "tests; building it again with warnings allowed"
        configure build -DQUENDREL_WERROR=OFF
        status=0
        compile build -j"$jobs" --target quendrel || status=$?
    fi
    rm -f "$said"
    return $status
}

if [ "$mode" = "--game" ]; then
    # A build/ already set up keeps its options: the test builds' (the tests, warnings as
    # errors) too, so that a set-up for play after a test run, and a test run after one,
    # compile nothing again. It is not configured again either: what it was configured
    # against is the same (forget_if_stale empties it otherwise), its build configures it
    # again by itself once a CMakeLists.txt or the cache has changed, and on a busy machine a
    # configure that changes nothing costs the start seconds. A fresh one leaves the tests
    # out, since their packages may not be installed, and takes the test builds' warnings as
    # errors.
    forget_if_stale build
    if [ ! -e build/CMakeCache.txt ]; then
        configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_TESTS=OFF \
                  -DQUENDREL_WERROR=ON
    fi
    build_game
else
    # The test builds are where this project decides the compiler and flags: warnings are
    # errors there.
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_TESTS=ON -DQUENDREL_WERROR=ON
    compile build -j"$jobs"
fi
if [ "$mode" = "--sanitize" ]; then
    configure build-asan -DCMAKE_BUILD_TYPE=Debug -DQUENDREL_SANITIZE=ON -DQUENDREL_WERROR=ON
    compile build-asan -j"$jobs"
fi
mkdir -p data/run
