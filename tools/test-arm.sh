#!/usr/bin/env bash
# Cross-builds the game, its benchmarks and its tests for 32-bit ARM Linux (armhf, the
# handheld's processor family) into build-arm/ and runs the tests under qemu-user, all but
# those labelled "forks": death tests and tests that run the game binary start this build's
# code as a new program, which user-mode emulation cannot do (HACKING.md). Installs what a
# fresh Debian machine lacks first, as tools/setup.sh does, adding dpkg's armhf architecture
# when an armhf package is missing; the armhf packages come at the versions of the machine's
# own, and where that cannot be done without changing or removing an installed package the
# script says so and stops, having installed nothing. JOBS=N builds and tests N at a time
# (default: one per processor).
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
arch=$(dpkg --print-architecture)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
# The installed version of the machine's own package of that name; nothing when there is none.
native_version() {
    dpkg-query -W -f='${db:Status-Abbrev}${Version}' "$1:$arch" 2>/dev/null | sed -n 's/^ii //p'
}
# Whether the package lists offer the package (name:armhf) at that version.
offered() {
    apt-cache madison "$1" | awk -F'|' -v v="$2" '{ gsub(/ /, "", $2) } $2 == v { f = 1 }
                                                   END { exit !f }'
}
say() { echo "tools/test-arm.sh: $*" >&2; }

# apt keeps both halves of a multi-arch pair at one version, so an armhf library taken at
# another version than the machine's own would upgrade (or downgrade) the native one. Every
# armhf package that apt plans to install is pinned to the installed version of its native
# one, found from the plan round by round (a pin can bring other dependencies); the plan is
# taken only when it changes and removes no installed package. Sets requests; false, having
# said why, when there is no such plan.
plan_at_native_versions() {
    local round plan name version want i pinned
    for round in 1 2 3 4 5 6 7 8; do
        if ! plan=$(apt-get -s install --no-install-recommends "${requests[@]}" 2>&1); then
            say "apt finds no way to install the armhf packages at the machine's own versions:"
            grep '^E:' <<<"$plan" >&2 || true
            return 1
        fi
        pinned=0
        while read -r name version; do
            want=$(native_version "${name%:armhf}")
            [ -n "$want" ] && [ "$version" != "$want" ] || continue
            if ! offered "$name" "$want"; then
                say "$name is not to be had at $want, the version of the machine's own" \
                    "${name%:armhf}, so it cannot be installed beside it"
                return 1
            fi
            for i in "${!requests[@]}"; do
                [ "${requests[$i]%%=*}" = "$name" ] && unset "requests[$i]"
            done
            requests+=("$name=$want")
            pinned=1
        done < <(sed -n 's/^Inst \([^ ]*:armhf\) (\([^ ]*\) .*/\1 \2/p' <<<"$plan")
        if [ $pinned -eq 0 ]; then
            if grep -E '^Remv |^Inst [^ ]+ \[' <<<"$plan" >&2; then
                say "installing would change or remove the installed packages above"
                return 1
            fi
            # The plan has them at these versions already; the pins keep the install to it.
            for i in "${!requests[@]}"; do
                name=${requests[$i]}
                want=$(native_version "${name%:armhf}")
                [[ $name == *:armhf && -n $want ]] && requests[$i]="$name=$want"
            done
            return 0
        fi
    done
    say "the armhf packages' versions did not settle in $round rounds"
    return 1
}

requests=()
armhf_missing=0
for p in "${NATIVE[@]}"; do
    installed "$p" || requests+=("$p")
done
for p in "${ARMHF[@]}"; do
    if ! installed "$p:armhf"; then
        requests+=("$p:armhf")
        armhf_missing=1
    fi
done
if [ ${#requests[@]} -gt 0 ]; then
    added_armhf=0
    if [ $armhf_missing -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
        $SUDO dpkg --add-architecture armhf
        added_armhf=1
    fi
    $SUDO apt-get update -qq
    if ! plan_at_native_versions; then
        say "nothing was installed; the machine's packages are as they were"
        [ $added_armhf -eq 0 ] || $SUDO dpkg --remove-architecture armhf
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        --no-remove "${requests[@]}" >/dev/null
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
