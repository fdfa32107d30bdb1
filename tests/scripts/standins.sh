# Sourced by the scripts' tests: stand-ins for the machine's package tools and the build
# tools, put first on the PATH by standins_on, which play a scene kept in the folder $SCENE:
#
#   installed          the machine's packages: "name version [state]" lines, state
#                      "installed" unless given (dpkg-query, dpkg-deb's checks)
#   archs              dpkg's foreign architectures, one a line
#   offered            what the lists offer: "name version" lines (apt-cache madison)
#   plan-N             what apt-get -s install says when the request holds N pins
#   after-install      the installed list an install leaves (else the names asked for are
#                      added at version 1.0); install-status, its exit status
#   debs/NAME_VERSION/ the tree of a machine package that apt-get download gets
#   arm-closure        "name version" lines: the armhf closure the private apt resolves
#   armdebs/NAME/      the tree of each armhf package it downloads
#   offline            the private apt's lists cannot be fetched
#   disk-full          dpkg-deb runs out of room, with a line for every file
#   free-mb            what df says is free (default 99999)
#   gate-NAME          while it exists, the stand-in NAME (cmake-build or dpkg-deb) waits
#                      there, having made at-NAME.PID
#   on-build           a script run at every cmake --build (something else on the machine)
#
# Every call is logged to $SCENE/calls, one line each. The stand-in cmake keeps a cache as
# CMake does: it refuses one made for another folder, and one whose SDL headers are gone.
#
# Sourcing this also sources check.sh, makes the test's folder $work (removed at its end,
# with whatever the test left running in the background) and puts the stand-ins in
# $work/bin.
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"
standins_on() {
    local bin=$1
    STANDINS=$bin
    mkdir -p "$bin"
    cat > "$bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
# dpkg-query -W -f=FORMAT [NAME...]
format="" names=()
for a in "$@"; do
    case "$a" in
    -W) ;;
    -f=*) format=${a#-f=} ;;
    *) names+=("$a") ;;
    esac
done
format=${format//\\n/$'\n'}
found=0
show() {
    local out=$format
    out=${out//'${db:Status-Status}'/$3}
    out=${out//'${Status}'/install ok $3}
    out=${out//'${Package}'/$1}
    out=${out//'${Architecture}'/$4}
    out=${out//'${Version}'/$2}
    printf '%s' "$out"
}
while read -r name version state; do
    [ -n "$name" ] || continue
    arch=amd64
    case "$name" in *:*) arch=${name#*:}; name=${name%%:*} ;; esac
    if [ ${#names[@]} -eq 0 ]; then
        show "$name" "$version" "${state:-installed}" "$arch"
        continue
    fi
    for n in "${names[@]}"; do
        [ "$n" = "$name" ] || continue
        show "$name" "$version" "${state:-installed}" "$arch"
        found=1
    done
done < "$SCENE/installed"
[ ${#names[@]} -eq 0 ] || [ $found -eq 1 ] ||
    { echo "dpkg-query: no packages found matching ${names[*]}" >&2; exit 1; }
exit 0
EOF
    cat > "$bin/dpkg" <<'EOF'
#!/usr/bin/env bash
[ "$1" = --print-foreign-architectures ] && { cat "$SCENE/archs" 2>/dev/null; exit 0; }
exit 2
EOF
    cat > "$bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
echo "apt-cache $*" >> "$SCENE/calls"
awk -v n="$2" '$1 == n { print " " n " | " $2 " | somewhere" }' "$SCENE/offered"
EOF
    cat > "$bin/apt-mark" <<'EOF'
#!/usr/bin/env bash
echo "apt-mark $*" >> "$SCENE/calls"
EOF
    cat > "$bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
    cat > "$bin/df" <<'EOF'
#!/usr/bin/env bash
echo "Filesystem 1048576-blocks Used Available Capacity Mounted on"
echo "/dev/standin 200000 1 $(cat "$SCENE/free-mb" 2>/dev/null || echo 99999) 1% /"
EOF
    cat > "$bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >> "$SCENE/calls"
private=0 archives=""
for a in "$@"; do
    case "$a" in
    APT::Architecture=armhf) private=1 ;;
    Dir::Cache::archives=*) archives=${a#Dir::Cache::archives=} ;;
    esac
done
words=()
skip=0
for a in "$@"; do
    if [ $skip -eq 1 ]; then skip=0; continue; fi
    case "$a" in -o|-c) skip=1 ;; -*) ;; *) words+=("$a") ;; esac
done
simulate=0
for a in "$@"; do [ "$a" = -s ] && simulate=1; done
download_only=0
for a in "$@"; do [ "$a" = --download-only ] && download_only=1; done
if [ $private -eq 1 ]; then
    case "${words[0]}" in
    update)
        if [ -e "$SCENE/offline" ]; then
            echo "Err:1 http://deb.debian.org/debian bookworm InRelease"
            echo "  Could not connect to deb.debian.org:80, connection refused"
            echo "W: Some index files failed to download. They have been ignored."
        fi
        exit 0 ;;
    install)
        if [ $simulate -eq 1 ]; then
            while read -r n v; do echo "Inst $n ($v Debian:12 [armhf])"; done \
                < "$SCENE/arm-closure"
        elif [ $download_only -eq 1 ]; then
            [ ! -e "$SCENE/offline" ] || { echo "E: Failed to fetch"; exit 100; }
            while read -r n v; do
                [ -d "$SCENE/armdebs/$n" ] || continue
                tar -C "$SCENE/armdebs/$n" -cf "$archives/${n}_${v/:/%3a}_armhf.deb" .
            done < "$SCENE/arm-closure"
        fi
        exit 0 ;;
    esac
    exit 0
fi
case "${words[0]}" in
update) exit 0 ;;
install)
    if [ $simulate -eq 1 ]; then
        pins=0
        for a in "${words[@]}"; do [[ $a == *=* ]] && pins=$((pins + 1)); done
        cat "$SCENE/plan-$pins" 2>/dev/null
        exit 0
    fi
    if [ -e "$SCENE/after-install" ]; then
        cp "$SCENE/after-install" "$SCENE/installed"
    else
        for a in "${words[@]:1}"; do echo "${a%%=*} 1.0" >> "$SCENE/installed"; done
    fi
    exit "$(cat "$SCENE/install-status" 2>/dev/null || echo 0)" ;;
download)
    n=${words[1]%%=*} v=${words[1]#*=}
    if [ ! -d "$SCENE/debs/${n}_$v" ]; then
        echo "E: Version '$v' for '$n' was not found" >&2
        exit 100
    fi
    tar -C "$SCENE/debs/${n}_$v" -cf "${n}_${v}_amd64.deb" . ;;
esac
EOF
    cat > "$bin/dpkg-deb" <<'EOF'
#!/usr/bin/env bash
echo "dpkg-deb $*" >> "$SCENE/calls"
if [ -e "$SCENE/gate-dpkg-deb" ]; then
    touch "$SCENE/at-dpkg-deb.$$"
    while [ -e "$SCENE/gate-dpkg-deb" ]; do sleep 0.05; done
fi
if [ -e "$SCENE/disk-full" ]; then
    for i in $(seq 1000); do
        echo "tar: ./usr/share/doc/file$i: Cannot write: No space left on device"
    done
    echo "dpkg-deb: error: tar subprocess returned error exit status 2" >&2
    exit 2
fi
mkdir -p "$3"
tar -C "$3" -xf "$2"
EOF
    cat > "$bin/cmake" <<'EOF'
#!/usr/bin/env bash
dir="" build=0 args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=1; dir=$2; shift ;;
    -B) dir=$2; shift ;;
    -S) shift ;;
    *) args+=("$1") ;;
    esac
    shift
done
if [ $build -eq 1 ]; then
    echo "cmake build $dir" >> "$SCENE/calls"
    if [ -e "$SCENE/gate-cmake-build" ]; then
        touch "$SCENE/at-cmake-build.$$"
        while [ -e "$SCENE/gate-cmake-build" ]; do sleep 0.05; done
    fi
    [ ! -x "$SCENE/on-build" ] || "$SCENE/on-build"
    exit 0
fi
echo "cmake configure $dir ${args[*]}" >> "$SCENE/calls"
mkdir -p "$dir"
here=$(cd "$dir" && pwd)
cache="$dir/CMakeCache.txt"
if [ -e "$cache" ]; then
    was=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
    if [ "$was" != "$here" ]; then
        echo "CMake Error: The current CMakeCache.txt directory $here/CMakeCache.txt is" \
             "different than the directory $was where CMakeCache.txt was created." >&2
        exit 1
    fi
    sdl=$(sed -n 's/^SDL_INCLUDEDIR:INTERNAL=//p' "$cache")
    if [ -n "$sdl" ] && [ ! -d "$sdl" ]; then
        echo "CMake Error: Imported target \"PkgConfig::SDL\" includes non-existent path" \
             "\"$sdl\"" >&2
        exit 1
    fi
    for a in "${args[@]}"; do
        [[ $a != -DCMAKE_TOOLCHAIN_FILE=* ]] ||
            echo "CMake Warning: Manually-specified variables were not used by the" \
                 "project: CMAKE_TOOLCHAIN_FILE" >&2
    done
    exit 0
fi
# Where SDL's headers are, as pkg-config finds them through build-sdl/ (CMakeLists.txt).
sdl=""
if [ -d build-sdl/lib/pkgconfig ]; then
    sdl=$(PKG_CONFIG_PATH=$PWD/build-sdl/lib/pkgconfig pkg-config --variable=includedir sdl)
fi
printf 'CMAKE_CACHEFILE_DIR:INTERNAL=%s\nSDL_INCLUDEDIR:INTERNAL=%s\n' "$here" "$sdl" > "$cache"
EOF
    cat > "$bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo "ctest in $(basename "$PWD") $*" >> "$SCENE/calls"
EOF
    chmod +x "$bin"/*
}

# A checkout of the scripts alone, to run them in: FOLDER gets this checkout's tools/ and
# cmake/.
fake_checkout() {
    local top=$1 folder=$2
    mkdir -p "$folder"
    cp -a "$top/tools" "$top/cmake" "$folder/"
}

# Waits, up to two minutes, for the command to succeed: the sign that a run has got so far.
wait_for() {
    local tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ $tries -lt 2400 ] || return 1
        sleep 0.05
    done
}

# Runs a script of the checkout given with the stand-ins, in the current scene:
# run_script FILE CHECKOUT SCRIPT [ARGUMENT...], its output into FILE. script_started does so
# in the background, with the script's own process id in $started.
run_script() {
    local said=$1 checkout=$2
    shift 2
    (cd "$checkout" && PATH="$STANDINS:$PATH" SCENE=$SCENE exec bash "$@") > "$said" 2>&1
}
script_started() {
    local said=$1 checkout=$2
    shift 2
    (cd "$checkout" && PATH="$STANDINS:$PATH" SCENE=$SCENE exec bash "$@" > "$said" 2>&1) &
    started=$!
}

# Two runs of a script at once in one checkout, the first held at its build: the second
# says it waits, naming the first (WHAT names the lock's work in its line), builds nothing
# until the first is let go, and then both pass. Its output files: FOLDER/first.said and
# FOLDER/second.said.
two_runs_at_once() {
    local folder=$1 what=$2 checkout=$3 first second
    shift 3
    rm -f "$SCENE"/at-cmake-build.*
    touch "$SCENE/gate-cmake-build"
    script_started "$folder/first.said" "$checkout" "$@"
    first=$started
    wait_for compgen -G "$SCENE/at-cmake-build.*" >/dev/null
    script_started "$folder/second.said" "$checkout" "$@"
    second=$started
    # The second's sign: it says it waits, or (had it not waited) it reaches the build too.
    waits_or_builds() {
        grep -q 'waiting for it to finish' "$folder/second.said" ||
            [ "$(compgen -G "$SCENE/at-cmake-build.*" | wc -l)" -gt 1 ]
    }
    wait_for waits_or_builds
    check "$1: the second run says it waits for the first" \
        grep -q "^$1: another $what is running in this checkout ($1, process [0-9]*, since [0-9:]*); waiting for it to finish\$" \
        "$folder/second.said"
    check "$1: only the first builds meanwhile" \
        [ "$(compgen -G "$SCENE/at-cmake-build.*" | wc -l)" -eq 1 ]
    rm -f "$SCENE/gate-cmake-build"
    wait $first
    check "$1: the first run passes" [ $? -eq 0 ]
    wait $second
    check "$1: the second run passes after it" [ $? -eq 0 ]
    check "$1: the second says it goes on" grep -q "the other $what has finished; going on" \
        "$folder/second.said"
}

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
standins_on "$work/bin"
