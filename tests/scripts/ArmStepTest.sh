#!/usr/bin/env bash
# tools/test-arm.sh in checkouts of its own, against stand-ins for apt, dpkg-deb, df and the
# build tools (tests/scripts/standins.sh): the sysroot is made once and kept, made again
# when a file it was made with has gone, kept offline with a warning; an interrupted or
# failed run leaves nothing half-made and the next removes what a killed one left; a full
# disk is said in a few lines; a moved checkout's build-arm/ is configured afresh, and a
# later run gives CMake no toolchain file to warn about; a second run waits for the first;
# and the private apt runs none of the machine's hooks. One section a ctest test:
#
#   bash tests/scripts/ArmStepTest.sh [SECTION...]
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

# A checkout in FOLDER whose ARM step has run once, making its sysroot.
armed_checkout() {
    fake_checkout "$top" "$1"
    arm "$1" "$work/said"
}

# ---- made once, kept after
section_made_kept() {
    local q=$work/first/quendrel
    fake_checkout "$top" "$q"
    : > "$SCENE/calls"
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
}

# ---- something else upgrades a package while the step builds: not the step's doing
section_upgrade_during_build() {
    armed_checkout "$work/upgraded"
    printf '#!/usr/bin/env bash\nsed -i "s/^cmake 1$/cmake 2/" "$SCENE/installed"\n' \
        > "$SCENE/on-build"
    chmod +x "$SCENE/on-build"
    arm "$work/upgraded" "$work/said"
    check "a package changed during the build is not blamed on the step" [ $? -eq 0 ]
    rm -f "$SCENE/on-build"
}

# ---- the private apt runs none of the machine's hooks, and writes none of its logs
section_hooks() {
    mkdir -p "$work/hooks"
    cat > "$work/hooks/apt.conf" <<EOF
APT::Update::Post-Invoke-Success { "touch $work/hooks/ran"; };
APT::Update::Post-Invoke { "touch $work/hooks/ran"; };
DPkg::Post-Invoke { "touch $work/hooks/ran"; };
EOF
    mkdir -p "$work/private"
    (. "$top/tools/sysroot.sh"
     private_apt_options "$work/private"
     APT_CONFIG=$work/hooks/apt.conf apt-config "${PRIVATE_APT[@]}" dump) > "$work/config" 2>&1
    check "the machine's hooks are there to clear" \
        bash -c "APT_CONFIG='$work/hooks/apt.conf' apt-config dump | grep -q 'hooks/ran'"
    check "the private apt keeps none of them" bash -c "! grep -q 'hooks/ran' '$work/config'"
    check "the private apt is armhf" grep -qx 'APT::Architecture "armhf";' "$work/config"
    check "the private apt keeps its logs in its own folder" \
        grep -qx "Dir::Log \"$work/private/log\";" "$work/config"
}

# ---- offline, with lists over a day old
section_offline() {
    local q=$work/online
    armed_checkout "$q"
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
}

# ---- a damaged sysroot is made again
section_damaged() {
    local q=$work/damaged
    armed_checkout "$q"
    rm "$q/build-arm/sysroot/usr/include/SDL/SDL.h"
    arm "$q" "$work/said"
    check "a damaged sysroot's run passes" [ $? -eq 0 ]
    check "it says what has gone" \
        grep -q 'armhf sysroot: 1 of the files it was made with are gone (usr/include/SDL/SDL.h' \
        "$work/said"
    check "the sysroot is made again" grep -q 'made in' "$work/said"
    check "the file is back" [ -f "$q/build-arm/sysroot/usr/include/SDL/SDL.h" ]
}

# ---- what a killed run left is removed; a run told to end, by TERM while it unpacks the
# sysroot or by INT (as from the terminal) while it builds, waits for the step in hand, then
# cleans up on its way out
section_interrupted() {
    local q=$work/killed
    armed_checkout "$q"
    mkdir -p "$q/build-arm/sysroot.Xy12Ab/usr"
    touch "$q/build-arm/sysroot.Xy12Ab.debs"
    rm -rf "$q/build-arm/sysroot"
    arm "$q" "$work/said"
    check "what a killed run left is removed" \
        [ ! -e "$q/build-arm/sysroot.Xy12Ab" -a ! -e "$q/build-arm/sysroot.Xy12Ab.debs" ]
    rm -rf "$q/build-arm/sysroot"
    told_to_end TERM 143 dpkg-deb "$q/build-arm/sysroot*" "$q" tools/test-arm.sh
    told_to_end INT 130 cmake-build "$q/build-arm/sysroot.*" "$q" tools/test-arm.sh
}

# ---- a package missing among the downloads (an interrupted run's downloads are kept)
section_missing_download() {
    local q=$work/missing
    armed_checkout "$q"
    rm -rf "$q/build-arm/sysroot"
    mv "$SCENE/armdebs/zlib1g" "$work/zlib1g"
    rm -f "$q"/build-arm/apt/cache/archives/zlib1g_*
    arm "$q" "$work/said"
    check "a download missing fails" [ $? -ne 0 ]
    check "it names the package" grep -q 'finding zlib1g 1:1.2.13 among the downloads failed' \
        "$work/said"
    check "it leaves nothing half-made" bash -c "! compgen -G '$q/build-arm/sysroot*'"
    mv "$work/zlib1g" "$SCENE/armdebs/zlib1g"
}

# ---- a full disk
section_full_disk() {
    local q=$work/full
    fake_checkout "$top" "$q"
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
}

# ---- a moved checkout
section_moved() {
    armed_checkout "$work/before/quendrel"
    mkdir -p "$work/moved"
    mv "$work/before/quendrel" "$work/moved/quendrel"
    local q=$work/moved/quendrel
    : > "$SCENE/calls"
    arm "$q" "$work/said"
    check "the step passes in the moved checkout" [ $? -eq 0 ]
    check "its build-arm/ is configured afresh, with the toolchain file" \
        grep -q "^cmake configure build-arm -DCMAKE_TOOLCHAIN_FILE" "$SCENE/calls"
    check "its sysroot is kept" grep -q 'as they were' "$work/said"
}

# ---- a sysroot made of other packages: build-arm/ is configured afresh against it
section_other_sysroot() {
    local q=$work/other
    armed_checkout "$q"
    echo "libxml2 2.9.14" >> "$SCENE/arm-closure"
    mkdir -p "$SCENE/armdebs/libxml2/usr/include/libxml2/libxml"
    echo header > "$SCENE/armdebs/libxml2/usr/include/libxml2/libxml/tree.h"
    : > "$SCENE/calls"
    arm "$q" "$work/said"
    check "the step passes with a sysroot made anew" [ $? -eq 0 ]
    check "it makes the sysroot again" grep -q '^armhf sysroot: 4 packages, made in' "$work/said"
    check "build-arm/ is configured afresh, with the toolchain file" \
        grep -q "^cmake configure build-arm -DCMAKE_TOOLCHAIN_FILE" "$SCENE/calls"
    sed -i '/^libxml2 /d' "$SCENE/arm-closure"
    rm -rf "$SCENE/armdebs/libxml2"
}

# ---- two runs at once in one checkout
section_twice() {
    armed_checkout "$work/twice"
    two_runs_at_once "$work" "ARM build" "$work/twice" tools/test-arm.sh
}

run_sections "$@"
