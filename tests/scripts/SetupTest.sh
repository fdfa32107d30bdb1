#!/usr/bin/env bash
# tools/setup.sh in checkouts of its own, against stand-ins for the machine's package tools
# and CMake (tests/scripts/standins.sh): SDL's headers unpacked into build-sdl/ serve
# wherever the checkout is moved or copied, a build folder configured elsewhere or against
# other headers is configured afresh, a -dev package the lists no longer offer at the
# library's version is taken from the same release, an interrupted set-up leaves nothing
# half-made, and a second set-up in one checkout waits for the first.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/standins.sh"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# A -dev package's tree: a header, a pkg-config file as Debian gives it, and its link name
# leading to LIBRARY (one this machine has, or not).
dev_tree() {
    local tree=$1 pc=$2 so=$3 library=$4
    mkdir -p "$tree/usr/include/SDL" "$tree/usr/lib/$multiarch/pkgconfig"
    echo "/* $pc */" > "$tree/usr/include/SDL/$pc.h"
    printf 'prefix=/usr\nexec_prefix=${prefix}\nlibdir=${prefix}/lib/%s\n' "$multiarch" \
        > "$tree/usr/lib/$multiarch/pkgconfig/$pc.pc"
    printf 'includedir=${prefix}/include\n\nName: %s\nDescription: d\nVersion: 1\n' "$pc" \
        >> "$tree/usr/lib/$multiarch/pkgconfig/$pc.pc"
    printf 'Libs: -L${libdir} -l%s\nCflags: -I${includedir}/SDL\n' "$so" \
        >> "$tree/usr/lib/$multiarch/pkgconfig/$pc.pc"
    ln -s "$library" "$tree/usr/lib/$multiarch/lib$so.so"
}

# A scene whose SDL libraries are at the versions given, with their -dev packages offered
# at the same versions; nothing else is missing.
new_scene() {
    SCENE=$1
    mkdir -p "$SCENE"
    printf '%s\n' "build-essential 12.9" "cmake 3.25.1-1" "pkg-config 1.8.1-1" \
        "libxml2-dev 2.9.14" "libsdl1.2debian $2" "libsdl-image1.2 $3" \
        "libsdl-mixer1.2 $4" > "$SCENE/installed"
    printf '%s\n' "libsdl1.2-dev $2" "libsdl-image1.2-dev $3" "libsdl-mixer1.2-dev $4" \
        > "$SCENE/offered"
    dev_tree "$SCENE/debs/libsdl1.2-dev_$2" sdl SDL libc.so.6
    dev_tree "$SCENE/debs/libsdl-image1.2-dev_$3" SDL_image SDL_image libc.so.6
    dev_tree "$SCENE/debs/libsdl-mixer1.2-dev_$4" SDL_mixer SDL_mixer libc.so.6
}

# Runs the set-up of the checkout given, in the current scene; its output goes to FILE.
setup() {
    run_script "$2" "$1" tools/setup.sh --game
}

# Where pkg-config finds SDL's headers through the checkout's build-sdl/, resolved.
sdl_headers() {
    readlink -m "$(PKG_CONFIG_PATH=$1/build-sdl/lib/pkgconfig pkg-config \
                   --variable=includedir sdl)"
}

configures_afresh() {
    grep -q 'CMAKE_CACHEFILE_DIR' "$1/build/CMakeCache.txt" &&
        [ "$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$1/build/CMakeCache.txt")" = "$1/build" ]
}

# ---- a checkout moved after its set-up
new_scene "$work/scene" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
fake_checkout "$top" "$work/first/quendrel"
setup "$work/first/quendrel" "$work/said"
check "the set-up passes" [ $? -eq 0 ]
check "build-sdl/ is made" [ -f "$work/first/quendrel/build-sdl/include/SDL/sdl.h" ]
mkdir -p "$work/moved"
mv "$work/first/quendrel" "$work/moved/quendrel"
setup "$work/moved/quendrel" "$work/said"
check "the set-up passes in the moved checkout" [ $? -eq 0 ]
check "the moved checkout's build/ is configured afresh" configures_afresh "$work/moved/quendrel"
check "the moved build-sdl/ gives its own headers" \
    [ "$(sdl_headers "$work/moved/quendrel")" = "$work/moved/quendrel/build-sdl/include" ]

# ---- another checkout's build-sdl/, and that checkout gone
fake_checkout "$top" "$work/second"
cp -a "$work/moved/quendrel/build-sdl" "$work/second/"
: > "$SCENE/calls"
setup "$work/second" "$work/said"
check "a set-up given another checkout's build-sdl/ passes" [ $? -eq 0 ]
check "it uses that build-sdl/ as it is" bash -c "! grep -q 'apt-get download' '$SCENE/calls'"
rm -rf "$work/moved"
check "the copy gives its own headers once the other checkout is gone" \
    [ "$(sdl_headers "$work/second")" = "$work/second/build-sdl/include" ]
setup "$work/second" "$work/said"
check "the set-up passes again after the other checkout is gone" [ $? -eq 0 ]

# ---- SDL's -dev packages installed after build-sdl/ was used
printf '%s\n' "libsdl1.2-dev 1.2.15+dfsg2-8" "libsdl-image1.2-dev 1.2.12-13+b2" \
    "libsdl-mixer1.2-dev 1.2.12-17+b3" >> "$SCENE/installed"
setup "$work/second" "$work/said"
check "with the -dev packages installed the set-up passes" [ $? -eq 0 ]
check "build-sdl/ is removed" [ ! -e "$work/second/build-sdl" ]
check "build/ is configured afresh, without build-sdl/" \
    [ -z "$(sed -n 's/^SDL_INCLUDEDIR:INTERNAL=//p' "$work/second/build/CMakeCache.txt")" ]

# ---- the lists no longer offer the -dev package at the library's version
new_scene "$work/revision" 1.2.15+dfsg2-7 1.2.12-13+b2 1.2.12-17+b3
printf '%s\n' "libsdl1.2-dev 1.3.0-1" "libsdl1.2-dev 1.2.15+dfsg2-8" \
    "libsdl-image1.2-dev 1.2.12-13+b2" "libsdl-mixer1.2-dev 1.2.12-17+b3" > "$SCENE/offered"
mv "$SCENE/debs/libsdl1.2-dev_1.2.15+dfsg2-7" "$SCENE/debs/libsdl1.2-dev_1.2.15+dfsg2-8"
dev_tree "$SCENE/debs/libsdl1.2-dev_1.3.0-1" sdl SDL libc.so.6
fake_checkout "$top" "$work/third"
setup "$work/third" "$work/said"
check "the -dev package of the same release serves" [ $? -eq 0 ]
check "it is the one of the same release" \
    grep -qx 'libsdl1.2-dev=1.2.15+dfsg2-8' "$work/third/build-sdl/unpacked"
check "the set-up says which it took" \
    grep -q 'libsdl1.2-dev 1.2.15+dfsg2-7 is not offered; its headers come from 1.2.15+dfsg2-8' \
    "$work/said"

# None of the release leads to the libraries installed here: after fetching the lists once
# more, the set-up stops with a line that says what to do, leaving nothing made.
rm -rf "$SCENE/debs/libsdl1.2-dev_1.2.15+dfsg2-8"
dev_tree "$SCENE/debs/libsdl1.2-dev_1.2.15+dfsg2-8" sdl SDL libSDL-1.2.so.0.99.9
fake_checkout "$top" "$work/fourth"
: > "$SCENE/calls"
setup "$work/fourth" "$work/said"
check "with no -dev package that fits the set-up fails" [ $? -ne 0 ]
check "it says what to do" grep -q 'no libsdl1.2-dev of the release of the installed libsdl1.2debian 1.2.15+dfsg2-7 is offered.*Install libsdl1.2-dev yourself' "$work/said"
check "it fetched the lists once more first" grep -qx 'apt-get update -qq' "$SCENE/calls"
check "it leaves nothing made" bash -c "! ls -d '$work/fourth'/build-sdl* 2>/dev/null"

# ---- an interrupted set-up
new_scene "$work/interrupted" 1.2.15+dfsg2-8 1.2.12-13+b2 1.2.12-17+b3
fake_checkout "$top" "$work/fifth"
mkdir -p "$work/fifth/build-sdl.Ab12Cd/include"
touch "$SCENE/gate-dpkg-deb"
script_started "$work/said" "$work/fifth" tools/setup.sh --game
running=$started
wait_for compgen -G "$SCENE/at-dpkg-deb.*" >/dev/null
check "what an interrupted set-up left is removed" [ ! -e "$work/fifth/build-sdl.Ab12Cd" ]
kill -TERM $running
rm -f "$SCENE/gate-dpkg-deb"
wait $running
check "a set-up told to end ends with TERM's status" [ $? -eq 143 ]
check "a set-up told to end leaves nothing half-made" \
    bash -c "! ls -d '$work/fifth'/build-sdl* 2>/dev/null"

# ---- two set-ups at once in one checkout
setup "$work/fifth" "$work/said"
: > "$SCENE/calls"
two_runs_at_once "$work" build "$work/fifth" tools/setup.sh --game
check "the second built after the first" [ "$(grep -c '^cmake build' "$SCENE/calls")" -eq 2 ]

# ---- two games side by side: tools/play.sh waits for another set-up, never for a game
cat > "$SCENE/on-build" <<'GAME'
#!/usr/bin/env bash
printf '#!/usr/bin/env bash\ntouch "$SCENE/at-game.$$"\nwhile [ -e "$SCENE/gate-game" ]; do sleep 0.05; done\n' \
    > build/quendrel
chmod +x build/quendrel
GAME
chmod +x "$SCENE/on-build"
touch "$SCENE/gate-game"
for game in 1 2; do
    script_started "$work/game$game.said" "$work/fifth" tools/play.sh
    eval "game$game=\$started"
    wait_for compgen -G "$SCENE/at-game.*" >/dev/null
done
both() {
    [ "$(compgen -G "$SCENE/at-game.*" | wc -l)" -eq 2 ]
}
check "two games run side by side" wait_for both
rm -f "$SCENE/gate-game"
wait $game1
check "the first game ends as it will" [ $? -eq 0 ]
wait $game2
check "the second game ends as it will" [ $? -eq 0 ]

checks_end
