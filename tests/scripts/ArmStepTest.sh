#!/usr/bin/env bash
# tools/test-arm.sh in checkouts of its own, against stand-ins for apt, dpkg-deb, df and the
# build tools (tests/scripts/standins.sh): the sysroot is made once and kept, made again
# when a file it was made with has gone, kept offline with a warning; an interrupted or
# failed run leaves nothing half-made and the next removes what a killed one left; a full
# disk is said in a few lines; a moved checkout's build-arm/ is configured afresh, and a
# later run gives CMake no toolchain file to warn about; a second run waits for the first;
# and the private apt runs none of the machine's hooks.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/standins.sh"
m=arm-linux-gnueabihf

SCENE=$work/scene
mkdir -p "$SCENE"
printf '%s 1\n' cmake pkg-config g++-$m qemu-user libxml2-utils vorbis-tools imagemagick \
    > "$SCENE/installed"
printf '%s\n' "libc6 2.36-9" "libsdl1.2-dev 1.2.15+dfsg2-8" "zlib1g 1:1.2.13" \
    > "$SCENE/arm-closure"
mkdir -p "$SCENE/armdebs/libc6/lib/$m" "$SCENE/armdebs/libsdl1.2-dev/usr/include/SDL" \
         "$SCENE/armdebs/libsdl1.2-dev/usr/lib/$m" "$SCENE/armdebs/zlib1g/lib/$m"
echo loader > "$SCENE/armdebs/libc6/lib/ld-linux-armhf.so.3"
echo libc > "$SCENE/armdebs/libc6/lib/$m/libc.so.6"
echo header > "$SCENE/armdebs/libsdl1.2-dev/usr/include/SDL/SDL.h"
ln -s "/lib/$m/libc.so.6" "$SCENE/armdebs/libsdl1.2-dev/usr/lib/$m/libSDL.so"
echo libz > "$SCENE/armdebs/zlib1g/lib/$m/libz.so.1"

# Runs the ARM step of the checkout given, in the current scene; its output goes to FILE.
arm() {
    run_script "$2" "$1" tools/test-arm.sh
}

q=$work/first/quendrel
fake_checkout "$top" "$q"

# ---- made once, kept after
arm "$q" "$work/said"
check "the first run passes" [ $? -eq 0 ]
check "it makes the sysroot" grep -q '^armhf sysroot: 3 packages, made in' "$work/said"
check "the sysroot holds the headers" [ -f "$q/build-arm/sysroot/usr/include/SDL/SDL.h" ]
check "the first configure gives the toolchain file" \
    grep -q "^cmake configure build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/$m.cmake" "$SCENE/calls"
check "the tests run" grep -q '^ctest in build-arm' "$SCENE/calls"
: > "$SCENE/calls"
arm "$q" "$work/said"
check "a second run passes" [ $? -eq 0 ]
check "it keeps the sysroot" grep -q '^armhf sysroot: 3 packages, as they were' "$work/said"
check "it gives CMake no toolchain file again" \
    bash -c "! grep -q 'CMAKE_TOOLCHAIN_FILE' '$SCENE/calls' '$work/said'"

# ---- something else upgrades a package while the step builds: not the step's doing
printf '#!/usr/bin/env bash\nsed -i "s/^cmake 1$/cmake 2/" "$SCENE/installed"\n' \
    > "$SCENE/on-build"
chmod +x "$SCENE/on-build"
arm "$q" "$work/said"
check "a package changed during the build is not blamed on the step" [ $? -eq 0 ]
rm -f "$SCENE/on-build"

# ---- the private apt runs none of the machine's hooks
mkdir -p "$work/hooks"
cat > "$work/hooks/apt.conf" <<EOF
APT::Update::Post-Invoke-Success { "touch $work/hooks/ran"; };
APT::Update::Post-Invoke { "touch $work/hooks/ran"; };
DPkg::Post-Invoke { "touch $work/hooks/ran"; };
EOF
mkdir -p "$work/private"
(. "$q/tools/sysroot.sh"
 private_apt_options "$work/private"
 APT_CONFIG=$work/hooks/apt.conf apt-config "${PRIVATE_APT[@]}" dump) > "$work/config" 2>&1
check "the machine's hooks are there to clear" \
    bash -c "APT_CONFIG='$work/hooks/apt.conf' apt-config dump | grep -q 'hooks/ran'"
check "the private apt keeps none of them" bash -c "! grep -q 'hooks/ran' '$work/config'"
check "the private apt is armhf" grep -qx 'APT::Architecture "armhf";' "$work/config"

# ---- offline, with lists over a day old
touch -d '2 days ago' "$q/build-arm/apt/lists.stamp"
touch "$SCENE/offline"
arm "$q" "$work/said"
check "offline the step goes on with the sysroot it has" [ $? -eq 0 ]
check "it warns that the lists could not be refreshed" \
    grep -q 'warning: the armhf package lists could not be refreshed' "$work/said"
check "it says what apt said" grep -q '^Err:1 ' "$work/said"
check "the sysroot is as it was" grep -q 'as they were' "$work/said"
fake_checkout "$top" "$work/offline"
arm "$work/offline" "$work/said"
check "offline without a sysroot the step fails" [ $? -ne 0 ]
check "it says why" grep -q 'could not be made: apt-get update (fetching the armhf package lists) failed' \
    "$work/said"
rm -f "$SCENE/offline"

# ---- a damaged sysroot is made again
rm "$q/build-arm/sysroot/usr/include/SDL/SDL.h"
arm "$q" "$work/said"
check "a damaged sysroot's run passes" [ $? -eq 0 ]
check "it says what has gone" \
    grep -q 'armhf sysroot: 1 of the files it was made with are gone (usr/include/SDL/SDL.h' \
    "$work/said"
check "the sysroot is made again" grep -q 'made in' "$work/said"
check "the file is back" [ -f "$q/build-arm/sysroot/usr/include/SDL/SDL.h" ]

# ---- what a killed run left is removed; a run told to end cleans up on its way out
mkdir -p "$q/build-arm/sysroot.Xy12Ab/usr"
touch "$q/build-arm/sysroot.Xy12Ab.debs"
rm -rf "$q/build-arm/sysroot"
touch "$SCENE/gate-dpkg-deb"
script_started "$work/said" "$q" tools/test-arm.sh
running=$started
wait_for compgen -G "$SCENE/at-dpkg-deb.*" >/dev/null
check "what a killed run left is removed" \
    [ ! -e "$q/build-arm/sysroot.Xy12Ab" -a ! -e "$q/build-arm/sysroot.Xy12Ab.debs" ]
kill -TERM $running
rm -f "$SCENE/gate-dpkg-deb"
wait $running
check "a run told to end ends with TERM's status" [ $? -eq 143 ]
check "a run told to end leaves nothing half-made" bash -c "! compgen -G '$q/build-arm/sysroot*'"

# ---- a package missing among the downloads (an interrupted run's downloads are kept)
mv "$SCENE/armdebs/zlib1g" "$work/zlib1g"
rm -f "$q"/build-arm/apt/cache/archives/zlib1g_*
arm "$q" "$work/said"
check "a download missing fails" [ $? -ne 0 ]
check "it names the package" grep -q 'finding zlib1g 1:1.2.13 among the downloads failed' \
    "$work/said"
check "it leaves nothing half-made" bash -c "! compgen -G '$q/build-arm/sysroot*'"
mv "$work/zlib1g" "$SCENE/armdebs/zlib1g"

# ---- a full disk
echo 100 > "$SCENE/free-mb"
: > "$SCENE/calls"
arm "$q" "$work/said"
check "too little room fails" [ $? -ne 0 ]
check "it says so first, naming what is needed" \
    grep -q 'Making the armhf sysroot needs about 600 MB free in build-arm/, and its device has 100 MB: no space' \
    "$work/said"
check "it downloads nothing" bash -c "! grep -q download-only '$SCENE/calls'"
echo 99999 > "$SCENE/free-mb"
touch "$SCENE/disk-full"
arm "$q" "$work/said"
check "a disk that fills up fails" [ $? -ne 0 ]
check "it says there is no space left" grep -q 'no space left on the device of build-arm/' \
    "$work/said"
check "in a few lines" [ "$(wc -l < "$work/said")" -le 6 ]
check "it leaves nothing half-made when the disk is full" \
    bash -c "! compgen -G '$q/build-arm/sysroot*'"
rm -f "$SCENE/disk-full"

# ---- a moved checkout
arm "$q" "$work/said"
mkdir -p "$work/moved"
mv "$work/first/quendrel" "$work/moved/quendrel"
q=$work/moved/quendrel
: > "$SCENE/calls"
arm "$q" "$work/said"
check "the step passes in the moved checkout" [ $? -eq 0 ]
check "its build-arm/ is configured afresh, with the toolchain file" \
    grep -q "^cmake configure build-arm -DCMAKE_TOOLCHAIN_FILE" "$SCENE/calls"
check "its sysroot is kept" grep -q 'as they were' "$work/said"

# ---- two runs at once in one checkout
two_runs_at_once "$work" "ARM build" "$q" tools/test-arm.sh

checks_end
