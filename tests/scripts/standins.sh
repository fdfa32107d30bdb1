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
#                      An install runs the DPkg::Pre-Invoke commands it was given, installs
#                      and runs its DPkg::Post-Invoke ones.
#   lists-locked       while it exists, apt-get update fails at once as it does while
#                      another apt holds the lists' lock; dpkg-locked and archives-locked,
#                      the same for an install and dpkg's lock or the downloads' (apt says
#                      so in German where the user's language is German)
#   debs/NAME_VERSION/ the tree of a machine package that apt-get download gets
#   arm-closure        "name version" lines: the armhf closure the private apt resolves
#   armdebs/NAME/      the tree of each armhf package it downloads
#   offline            the private apt's lists cannot be fetched
#   disk-full          dpkg-deb runs out of room, with a line for every file
#   free-mb            what df says is free (default 99999)
#   gate-NAME          while it exists, the stand-in NAME (cmake-build or dpkg-deb) waits
#                      there, having made at-NAME.PID; gate-ctest, a test that ctest runs
#                      (at-ctest.PID)
#   at-tee.PID         made by the stand-in tee as it starts
#   waits-in-flock.TAG made by the stand-in flock as the run tagged TAG (script_started)
#                      waits for a lock
#   on-build           a script run at every cmake --build, given the build folder (what
#                      the build makes, or something else on the machine meanwhile)
#   compiler-warns     cmake --build fails at a warning made an error, in a build folder
#                      configured with -DQUENDREL_WERROR=ON
#   ctest-skips        "NAME|OUTPUT" lines: the tests that the stand-in ctest's JUnit file
#                      (--output-junit) has skipped, each with its output
#   tmpdirs            "build|DIR|TMPDIR" or "configure|DIR|TMPDIR" for each call of the
#                      stand-in cmake, "ctest|DIR|TMPDIR" for each of the stand-in ctest,
#                      TMPDIR as it was given to it ("unset" if not)
#   on-ctest           a program that the stand-in ctest runs as its test, in its process
#                      group as ctest runs a test (a scripts' test, say), before the test
#                      that gate-ctest holds
#
# Every call is logged to $SCENE/calls, one line each, and each test that the stand-in ctest
# runs (by its label: "ctest in FOLDER runs LABEL"). The stand-in cmake keeps a cache as
# CMake does: it refuses one made for another folder, and one whose SDL headers are gone,
# and keeps the -D options given, each until given again.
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
# What apt says when another holds the lock FILE (PROCESS names it): in English, or in German
# where the user's language is German and the messages' locale is not C, as gettext does.
english() {
    local locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-C}}}
    case $locale in
    C | POSIX) return 0 ;;
    esac
    case ${LANGUAGE:-$locale} in
    de*) return 1 ;;
    esac
}
locked() {
    if english; then
        echo "E: Could not get lock $1. It is held by process $2"
        echo "N: Be aware that removing the lock file is not a solution and may break your system."
    else
        echo "E: Sperre $1 konnte nicht erlangt werden. Sie wird von Prozess $2 gehalten."
        echo "N: Beachten Sie, dass das Entfernen der Sperrdatei keine Lösung ist."
    fi
}
case "${words[0]}" in
update)
    if [ -e "$SCENE/lists-locked" ]; then
        locked /var/lib/apt/lists/lock "4242 (apt-get)"
        echo "E: Unable to lock directory /var/lib/apt/lists/"
        exit 100
    fi
    exit 0 ;;
install)
    if [ $simulate -eq 1 ]; then
        pins=0
        for a in "${words[@]}"; do [[ $a == *=* ]] && pins=$((pins + 1)); done
        cat "$SCENE/plan-$pins" 2>/dev/null
        exit 0
    fi
    hooks() {
        local option=0 a
        for a in "$@"; do
            if [ $option -eq 1 ] && [[ $a == DPkg::$hook::=* ]]; then
                sh -c "${a#*::=}" || exit 100
            fi
            option=0
            [ "$a" != -o ] || option=1
        done
    }
    if [ -e "$SCENE/dpkg-locked" ]; then
        locked /var/lib/dpkg/lock-frontend "4343 (unattended-upgr)"
        echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
        exit 100
    fi
    if [ -e "$SCENE/archives-locked" ]; then
        locked /var/cache/apt/archives/lock "4444 (apt-get)"
        echo "E: Unable to lock directory /var/cache/apt/archives/"
        exit 100
    fi
    hook=Pre-Invoke hooks "$@"
    if [ -e "$SCENE/after-install" ]; then
        cp "$SCENE/after-install" "$SCENE/installed"
    else
        for a in "${words[@]:1}"; do echo "${a%%=*} 1.0" >> "$SCENE/installed"; done
    fi
    hook=Post-Invoke hooks "$@"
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
# Where what it compiles would make its temporary files: "build|DIR|TMPDIR" or
# "configure|DIR|TMPDIR".
echo "$([ $build -eq 1 ] && echo build || echo configure)|$dir|${TMPDIR:-unset}" \
    >> "$SCENE/tmpdirs"
if [ $build -eq 1 ]; then
    echo "cmake build $dir" >> "$SCENE/calls"
    if [ -e "$SCENE/gate-cmake-build" ]; then
        touch "$SCENE/at-cmake-build.$$"
        while [ -e "$SCENE/gate-cmake-build" ]; do sleep 0.05; done
    fi
    if [ -e "$SCENE/compiler-warns" ] &&
       grep -qx 'QUENDREL_WERROR:UNINITIALIZED=ON' "$dir/CMakeCache.txt"; then
        echo "main.cpp:3:9: error: unused variable 'x' [-Werror=unused-variable]"
        exit 2
    fi
    [ ! -x "$SCENE/on-build" ] || "$SCENE/on-build" "$dir"
    exit 0
fi
# The -D options given, into the cache, each in place of the same one given before.
keep_options() {
    local a name
    for a in "${args[@]}"; do
        [[ $a == -D*=* ]] || continue
        a=${a#-D}
        name=${a%%=*}
        sed -i "/^$name:/d" "$cache"
        echo "$name:UNINITIALIZED=${a#*=}" >> "$cache"
    done
}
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
    keep_options
    exit 0
fi
# Where SDL's headers are, as pkg-config finds them through build-sdl/ (CMakeLists.txt).
sdl=""
if [ -d build-sdl/lib/pkgconfig ]; then
    sdl=$(PKG_CONFIG_PATH=$PWD/build-sdl/lib/pkgconfig pkg-config --variable=includedir sdl)
    # pkg-config escapes a space in a path of its own, and CMake reads it unescaped.
    sdl=${sdl//\\ / }
fi
printf 'CMAKE_CACHEFILE_DIR:INTERNAL=%s\nSDL_INCLUDEDIR:INTERNAL=%s\n' "$here" "$sdl" > "$cache"
keep_options
EOF
    # flock as the machine has it, but for a sign: asked to wait for a lock (not just to try
    # one, with -n or -w), it marks in the scene that the run with the caller's tag waits.
    cat > "$bin/flock" <<'EOF'
#!/usr/bin/env bash
case "$1" in
-n | --nonblock | -w | --timeout | -E | --conflict-exit-code) ;;
*) touch "$SCENE/waits-in-flock.${QUENDREL_RUN_TAG:-untagged}" ;;
esac
exec /usr/bin/flock "$@"
EOF
    # tee as the machine has it, having marked that it runs (at-tee.PID).
    cat > "$bin/tee" <<'EOF'
#!/usr/bin/env bash
touch "$SCENE/at-tee.$$"
exec /usr/bin/tee "$@"
EOF
    cat > "$bin/clang++" <<'EOF'
#!/usr/bin/env bash
echo "clang++ $*" >> "$SCENE/calls"
EOF
    cat > "$bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo "ctest in $(basename "$PWD") $*" >> "$SCENE/calls"
echo "ctest|$(basename "$PWD")|${TMPDIR:-unset}" >> "$SCENE/tmpdirs"
# The tests of a build, one of each label that ctest selects by: the scripts' own (scripts),
# one that starts the build's code as a new program (forks), the soak (soak) in a build
# configured with the sanitizers only, as CMakeLists.txt registers it there, and one with no
# label. -L REGEX runs the tests with a label that matches, -LE REGEX leaves those out (each
# given again must hold too), a match being anywhere in the label, as ctest's regular
# expressions and bash's =~ both find it. Each test run is logged as "ctest in FOLDER runs
# LABEL", the one with none as "unlabelled".
labels=(scripts forks unlabelled)
! grep -qs '^QUENDREL_SANITIZE:[A-Z]*=ON$' CMakeCache.txt || labels+=(soak)
only=() but=() junit=""
while [ $# -gt 0 ]; do
    case $1 in
    -L | --label-regex) only+=("$2"); shift ;;
    -LE | --label-exclude) but+=("$2"); shift ;;
    --output-junit) junit=$2; shift ;;
    esac
    shift
done
# The JUnit file, as ctest writes it, with the tests that the scene's ctest-skips names
# ("NAME|WHAT IT SAID" lines) skipped.
if [ -n "$junit" ]; then
    mkdir -p "$(dirname "$junit")"
    { echo '<?xml version="1.0" encoding="UTF-8"?>'
      echo '<testsuite name="standin">'
      while IFS='|' read -r name said; do
          printf '<testcase name="%s" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>' "$name"
          printf '<system-out>%s\n</system-out></testcase>\n' "$said"
      done < <(cat "$SCENE/ctest-skips" 2>/dev/null)
      echo '<testcase name="standin.passes" status="run"><system-out></system-out></testcase>'
      echo '</testsuite>'; } > "$junit"
fi
for label in "${labels[@]}"; do
    # The unlabelled test has no label for either to match.
    has=$label
    [ "$label" != unlabelled ] || has=""
    runs=1
    for regex in "${only[@]}"; do
        [ -n "$has" ] && [[ $has =~ $regex ]] || runs=0
    done
    for regex in "${but[@]}"; do
        if [ -n "$has" ] && [[ $has =~ $regex ]]; then
            runs=0
        fi
    done
    [ $runs -eq 0 ] || echo "ctest in $(basename "$PWD") runs $label" >> "$SCENE/calls"
done
# As ctest 3.25 does, this has no handler for INT or TERM: at their default it dies of
# either at once, neither ending its test nor waiting for it; with INT ignored it takes no
# notice. Its tests are in its process group and have every file that it has open. The one
# that gate-ctest holds, as the game's test binary does once the media layer is up, takes INT
# and TERM for a quit request, which it never reads.
if [ -x "$SCENE/on-ctest" ]; then
    env --default-signal=INT "$SCENE/on-ctest" &
    wait $!
fi
if [ -e "$SCENE/gate-ctest" ]; then
    env --default-signal=INT bash -c 'trap "" INT TERM
        touch "$SCENE/at-ctest.$$"
        while [ -e "$SCENE/gate-ctest" ]; do sleep 0.05; done' &
    wait $!
fi
EOF
    # Each stand-in that plays a scene writes there, its log and its marks: without one it
    # would write them at the root of the file system, so it ends at once instead.
    local standin
    for standin in "$bin"/*; do
        grep -q 'SCENE' "$standin" || continue
        sed -i '1a : "${SCENE:?the stand-ins play the scene that SCENE names, and none is set}"' \
            "$standin"
    done
    chmod +x "$bin"/*
    machine_tools "$bin/.machine"
}

# The machine's commands that the scripts under test may run, as links in FOLDER, first found
# on the PATH first: all but the machine's package tools, sudo and its like, and the account
# tools, whose place only a stand-in may take. The folder is in the stand-ins' own, and the
# PATH that a script under test is given (standins_path) names these two alone: should the
# stand-ins' folder go while the script runs, its every command fails, rather than fall
# through to the machine's own apt-get, dpkg or sudo, as root.
machine_tools() {
    local folder=${1:?machine_tools: no folder given} entries dirs=() d
    local barred='^(apt|apt-.*|aptitude.*|dpkg|dpkg-.*|debconf.*|unattended-upgrade.*'
    barred+='|update-alternatives|sudo.*|visudo|su|doas|pkexec|runuser|adduser|addgroup'
    barred+='|deluser|delgroup|useradd|userdel|usermod|groupadd|groupdel|groupmod|groupmems'
    barred+='|newusers|passwd|chpasswd|chgpasswd|gpasswd|chsh|chfn|chage|vipw|vigr|pwck|grpck'
    barred+='|pwconv|pwunconv|grpconv|grpunconv|update-passwd|systemd-sysusers|newgrp|sg)$'
    mkdir -p "$folder"
    IFS=: read -r -a entries <<<"$PATH"
    for d in "${entries[@]}"; do
        [[ $d == /* ]] && [ -d "$d" ] && [ "$d" != "$STANDINS" ] && dirs+=("$d")
    done
    [ ${#dirs[@]} -eq 0 ] ||
        find "${dirs[@]}" -mindepth 1 -maxdepth 1 \( -type f -o -type l \) -perm -u+x \
            -printf '%f\t%p\n' |
        awk -F'\t' -v barred="$barred" \
            '!seen[$1]++ && ($1 == "dpkg-architecture" || $1 !~ barred) { print $2 }' |
        xargs -r -d '\n' ln -s -t "$folder"
}

# The PATH a script under test runs with: the stand-ins, then the machine's commands it may
# run (machine_tools), both in the stand-ins' folder, which STANDINS names.
standins_path() {
    echo "$STANDINS:$STANDINS/.machine"
}

# A checkout of the scripts alone, to run them in: FOLDER gets this checkout's tools/,
# cmake/ and fuzz/run.sh.
fake_checkout() {
    local top=${1:?fake_checkout: no checkout given} folder=${2:?fake_checkout: no folder given}
    mkdir -p "$folder/fuzz"
    cp -a "$top/tools" "$top/cmake" "$folder/"
    cp -a "$top/fuzz/run.sh" "$folder/fuzz/"
}

# Waits for the command to succeed, the sign that a run has got so far, for up to
# QUENDREL_TEST_WAIT_SECONDS (300 unless set) by the clock, however slowly the machine runs;
# past that it says what it waited for and fails, well inside the test's own time limit. (A
# shorter wait shows soon a test that waits in vain.) Called through check, so that a wait
# that gives up fails under its own name. The clock is read before the sign, so that the
# wait gives up only on a sign read once the limit had passed: one given while the clock
# was read is seen.
case ${QUENDREL_TEST_WAIT_SECONDS:-300} in
'' | *[!0-9]*)
    echo "QUENDREL_TEST_WAIT_SECONDS is not a number of seconds:" \
         "'$QUENDREL_TEST_WAIT_SECONDS'" >&2
    exit 2 ;;
esac
wait_seconds=$((10#${QUENDREL_TEST_WAIT_SECONDS:-300}))
wait_for() {
    local until=$((SECONDS + wait_seconds)) late
    for (( ; ; )); do
        late=0
        [ $SECONDS -lt $until ] || late=1
        "$@" && return 0
        if [ $late -eq 1 ]; then
            echo "gave up after $wait_seconds s waiting for: $*"
            return 1
        fi
        sleep 0.05
    done
}

# Whether the background job PID, a child of this shell started with &, has ended: it is no
# longer among the shell's running jobs, so that `wait PID` gives its status at once. The
# sign for wait_for: `check "the install ends" wait_for job_ended $installing`.
job_ended() {
    local running
    running=" $(jobs -rp | tr '\n' ' ') "
    [[ $running != *" $1 "* ]]
}

# Waits for the background job PID to end, within wait_for's limit, and sets $ended to its
# status, or to "none" where it did not end (the test's end ends it); fails where it did not.
# The sign that it has ended is the command given, has_ended RUN for a run of script_started
# (whose job is $started), and job_ended PID for any other job. A bare `wait PID` would wait
# for ever on a job that hangs, and the test's time limit would end the test instead, without
# saying what it waited for. job_status PID [COMMAND...]
job_status() {
    local pid=$1
    shift
    [ $# -gt 0 ] || set -- job_ended "$pid"
    ended=none
    wait_for "$@" || return 1
    wait "$pid"
    ended=$?
}

# The same as the check NAME, and then the status checked on its own:
#   wait_ended NAME PID [COMMAND...]
#   check "the install fails" [ "$ended" = 1 ]
wait_ended() {
    local name=$1
    shift
    check "$name" job_status "$@"
}

# Or as a sign for check, in one: whether the job PID ends with STATUS.
#   check "the install passes" ended_with 0 $installing
#   check "the game ends as it will" ended_with 0 $started has_ended $run
ended_with() {
    local status=$1
    shift
    job_status "$@" && [ "$ended" -eq "$status" ]
}

# A user id that names no user or group here, from FIRST on.
unlisted_id() {
    local id=$1
    while getent passwd "$id" >/dev/null || getent group "$id" >/dev/null; do
        id=$((id + 1))
    done
    echo "$id"
}

# Whether any path matches the pattern, or none.
exists() {
    compgen -G "$1" >/dev/null
}
absent() {
    ! exists "$1"
}

# Whether every process started by script_started with that tag has ended: each process a
# run starts has the tag in its environment.
tagged_ended() {
    # -q: a match holds even where another process's environ could not be read (it ended
    # meanwhile), which grep counts as an error otherwise.
    ! grep -qsxzF "QUENDREL_RUN_TAG=$1" /proc/[0-9]*/environ
}

# Runs a script of the checkout given with the stand-ins, in the current scene, and returns
# its status: run_script FILE CHECKOUT SCRIPT [ARGUMENT...], its output into FILE. It runs as
# script_started_alone starts it, and is waited for within wait_for's limit: a run that has
# not ended by then fails the check "run N of SCRIPT [ARGUMENT...] ends" and gives status
# 124, once it is ended with all it runs in its session (TERM, for a script that ends its
# steps on the way out, then KILL for what takes no notice; its group signalled only while it
# is seen, as tools/steps.sh signals a step) and nothing of it goes on. Left to run, a script
# that hangs would hold the test until ctest's time limit, saying nothing of what it waited
# for.
run_grace_seconds=5
run_script() {
    local group until late
    script_started_alone "$@"
    wait_ended "run $run of ${*:3} ends" "$started" has_ended "$run"
    [ "$ended" = none ] || return "$ended"
    # A run that had not even started by then, on a machine as busy as that, says its number
    # once it has; until then nothing of it is in its session.
    if wait_for test -s "$work/run.$run/pid"; then
        read -r _ group < "$work/run.$run/pid"
        kill -TERM -- "-$group" 2>/dev/null
        # Longer than tools/steps.sh gives a step, so that a script's own end of its steps,
        # which are in sessions of their own, is through before its group is killed. The
        # clock is read before the group is looked at, the look right before the KILL: a
        # group that goes while the clock is read is not signalled, its number free then
        # for any new process.
        until=$((SECONDS + run_grace_seconds))
        for (( ; ; )); do
            late=0
            [ $SECONDS -lt $until ] || late=1
            kill -0 -- "-$group" 2>/dev/null || break
            if [ $late -eq 1 ]; then
                kill -KILL -- "-$group" 2>/dev/null
                break
            fi
            sleep 0.1
        done
    fi
    check "run $run of ${*:3}, given up on, leaves nothing running" wait_for tagged_ended "$tag"
    return 124
}

# script_started starts such a run and returns at once, the script with INT not ignored, as
# from a terminal (a shell ignores it in what it starts in the background), in a session and
# so a process group of its own, guarded as session_started guards a command: should this
# shell end first, however, the guard ends the session whole. It sets:
#   started  the background job, a child of this shell: once the run has ended,
#            `wait $started` gives the script's status (wait_ended NAME $started has_ended
#            $run)
#   script   the script's own process id, to signal it while it runs
#   group    its process group's id, the session's, to signal the group as a terminal does:
#            what the script runs in the foreground is in it too
#   run      the run's number: has_ended RUN tells whether the script has ended, by a marker
#            written once its status is in
#   tag      what every process of the run has in its environment, as QUENDREL_RUN_TAG
#            (tagged_ended); the stand-ins name their markers by it
# The tag is the test's own folder's name with the run's number, so no other test's run,
# nor an earlier one of this test, can share it.
runs=0
script_started() {
    local said=$1 checkout=$2 starter=$BASHPID
    shift 2
    runs=$((runs + 1))
    run=$runs
    tag=${work##*/}.$run
    mkdir "$work/run.$run"
    # The run's own process writes its status once the script has ended. It is this shell's
    # child, killed by the kernel should this shell die first, however (setpriv --pdeathsig:
    # a test killed alone, by ctest's time limit say, runs no end of its own); and the guard,
    # or the script that leads its job, is told so in turn by its death.
    (cd "$checkout" || exit
     session=("${guarded[@]}" "$BASHPID" "$run_grace_seconds")
     [ -z "${as_job:-}" ] || session=(setsid setpriv --pdeathsig KILL)
     exec setpriv --pdeathsig KILL bash -c '
        [ "$PPID" = "$0" ] || exit 137
        said=$1 ended=$2
        shift 2
        "$@" > "$said" 2>&1
        status=$?
        echo $status > "$ended"
        exit $status' "$starter" "$said" "$work/run.$run/ended" \
        env --default-signal=INT PATH="$(standins_path)" SCENE="$SCENE" QUENDREL_RUN_TAG="$tag" \
        "${session[@]}" bash -c 'echo $$ $(ps -o pgid= -p $$) > "$0.new" && mv "$0.new" "$0" &&
            exec bash "$@"' "$work/run.$run/pid" "$@") &
    started=$!
    run_jobs+=("$started")
    check "run $run of $1 starts" wait_for test -s "$work/run.$run/pid"
    read -r script group < "$work/run.$run/pid"
}
has_ended() {
    [ -e "$work/run.$1/ended" ]
}
still_running() {
    ! has_ended "$1"
}

# Whether the stand-in flock has been asked, in the run with that tag, to wait for a lock
# (a try without waiting, flock -n or -w, is not that): the run has said what it waits for.
waits_in_flock() {
    [ -e "$SCENE/waits-in-flock.$1" ]
}

# The sign that the run tagged TAG, started while another holds its turn (at the build's
# gate, say), has got as far as it can: it waits in flock for the other to let go or, had it
# not waited, it has reached a build (beside the HELD builds at the gate; 1 unless given).
# waits_or_builds TAG [HELD]
waits_or_builds() {
    waits_in_flock "$1" || [ "$(compgen -G "$SCENE/at-cmake-build.*" | wc -l)" -gt "${2:-1}" ]
}

# Whether the process, having the signal (its number), goes on waiting for what it started,
# as a script that traps the signal does until its step in hand ends: the signal is taken
# (or held back, pending while blocked), the process sleeps, and its children are those
# given, so it has begun nothing of its own since (a clean-up, say). A script that does not
# trap TERM cleans up at once instead and ends, and is never seen so.
waits_on_after() {
    local pid=$1 number=$2 children=$3 key value pending=0 blocked=0 state=""
    while read -r key value _; do
        case $key in
        SigPnd: | ShdPnd:) pending=$((pending | 16#$value)) ;;
        SigBlk:) blocked=$((16#$value)) ;;
        State:) state=$value ;;
        esac
    done < "/proc/$pid/status" 2>/dev/null || return 1
    [ $(( (pending & ~blocked) >> (number - 1) & 1 )) -eq 0 ] && [ "$state" = S ] &&
        [ "$(pgrep -P "$pid" | sort)" = "$children" ]
}

# Starts the script, which waits at the gate its scene names (gate-dpkg-deb, say) having
# left something half-made, and sends it the signal there: it takes the signal and goes on
# waiting for that step, which is then let go; it ends with the signal's status, and once
# all it started has ended nothing half-made is left (LEFT, a pattern of paths, matches
# nothing). told_to_end SIGNAL STATUS "GATE [STARTED...]" LEFT CHECKOUT SCRIPT [ARGUMENT...]
# STARTED names the stand-ins (tee, say) that the step in hand starts beside the gate's: the
# signal is sent once each has marked that it runs, so that all the step's processes are
# there to be counted.
told_to_end() {
    local signal=$1 status=$2 gate=${3%% *} marks=$3 left=$4 checkout=$5 mark children
    shift 5
    for mark in $marks; do
        rm -f "$SCENE"/at-"$mark".*
    done
    touch "$SCENE/gate-$gate"
    script_started "$work/said" "$checkout" "$@"
    for mark in $marks; do
        check "$1 reaches $mark before it is told to end by $signal" \
            wait_for exists "$SCENE/at-$mark.*"
    done
    children=$(pgrep -P "$script" | sort)
    kill -"$signal" "$script"
    check "$1 told to end by $signal waits for its step in hand" \
        wait_for waits_on_after "$script" "$(kill -l "$signal")" "$children"
    rm -f "$SCENE/gate-$gate"
    wait_ended "$1 told to end by $signal ends" "$started" has_ended "$run"
    check "$1 told to end by $signal ends with its status" [ "$ended" = "$status" ]
    check "$1 told to end by $signal: nothing it started goes on" \
        wait_for tagged_ended "$tag"
    check "$1 told to end by $signal leaves nothing half-made" \
        bash -c "! compgen -G '$left' >/dev/null"
}

# Two runs of a script at once in one checkout, the first held at its build: the second
# says it waits, naming the first (WHAT names the lock's work in its line), builds nothing
# until the first is let go, and then both pass. Its output files: FOLDER/first.said and
# FOLDER/second.said.
two_runs_at_once() {
    local folder=$1 what=$2 checkout=$3 first first_run second second_run second_tag
    shift 3
    rm -f "$SCENE"/at-cmake-build.*
    touch "$SCENE/gate-cmake-build"
    script_started "$folder/first.said" "$checkout" "$@"
    first=$started first_run=$run
    check "$1: the first run reaches its build" wait_for exists "$SCENE/at-cmake-build.*"
    script_started "$folder/second.said" "$checkout" "$@"
    second=$started second_run=$run
    second_tag=$tag
    check "$1: the second run waits or builds" wait_for waits_or_builds "$second_tag"
    check "$1: the second run says it waits for the first" \
        grep -q "^$1: another $what is running in this checkout ($1, process [0-9]*, since [0-9:]*); waiting for it to finish\$" \
        "$folder/second.said"
    check "$1: the second builds nothing until the first lets go" \
        [ "$(compgen -G "$SCENE/at-cmake-build.*" | wc -l)" -eq 1 ]
    rm -f "$SCENE/gate-cmake-build"
    wait_ended "$1: the first run ends" "$first" has_ended "$first_run"
    check "$1: the first run passes" [ "$ended" = 0 ]
    wait_ended "$1: the second run ends" "$second" has_ended "$second_run"
    check "$1: the second run passes after it" [ "$ended" = 0 ]
    check "$1: the second says it goes on" grep -q "the other $what has finished; going on" \
        "$folder/second.said"
}

# Ends what the test left running in the background, and returns once all of it has ended
# (within wait_for's limit): the scripts that script_started started and that have not ended,
# told to end by TERM, with every gate of the scene open, for a script that ends once its
# step in hand has; and the test's other jobs. A run's own job ends with its script.
end_runs() {
    local pid
    for pid in "$work"/run.*/pid; do
        [ -e "$pid" ] && [ ! -e "${pid%/pid}/ended" ] || continue
        kill "$(cat "$pid")" 2>/dev/null
    done
    for pid in $(jobs -rp); do
        [[ " ${run_jobs[*]} " == *" $pid "* ]] || kill "$pid" 2>/dev/null
    done
    # A test that set up no scene (one that only lists its sections, say) has no gates.
    [ -z "${SCENE:-}" ] || rm -f "$SCENE"/gate-*
    wait_for all_ended
}
all_ended() {
    local n
    [ -z "$(jobs -rp)" ] || return 1
    for ((n = 1; n <= runs; n++)); do
        tagged_ended "${work##*/}.$n" || return 1
    done
}

# The test's end, however it comes, removes the test's folder once what it left running has
# ended (a run that is being ended may still write there, and would make again what was
# removed). It says nothing and takes no SIGPIPE: its output may be a pipe that no one reads
# any more (ctest has gone, say), and a write there would end it before it removed anything.
# A subshell of the test that a signal ends before it has started its command (a job just
# started) runs the test's EXIT trap too: there it does nothing, the test being still on.
# Told to end (TERM from a test run's Ctrl-C, INT, a hangup), the test ends through its own
# traps, with the signal's status: bash takes them once the command in hand has returned,
# its jobs' ends noted. Without them bash would run the end from within its handler for the
# signal, where a job that has ended meanwhile (the command in hand among them) may go on
# being listed as running, and the end would wait for it in vain.
end_test() {
    [ "$BASHPID" = "$$" ] || return 0
    trap '' PIPE
    exec >/dev/null 2>&1
    end_runs
    rm -rf "$work"
}

run_jobs=()
test_folder work
trap end_test EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# What the scripts under test make in the temporary folder (the install's records, say) is
# made in the test's folder too, and goes with it, however the test ends.
mkdir "$work/tmp"
export TMPDIR=$work/tmp
standins_on "$work/bin"

# The same as script_started, whose script is in a session of its own too: the name says so
# where the test sends a signal to its group.
script_started_alone() {
    script_started "$@"
}

# As script_started_alone, but with the script leading its process group, as a terminal's
# shell starts a job (here in a session of its own, there being no terminal): what it runs in
# the foreground is in its group, whose id is $script's too. No guard ends the session: should
# the test end first, however, the script is killed (setpriv --pdeathsig), and its group is
# then left to the script's own end of it (tools/steps.sh's watcher), so this is for the
# scripts that source tools/steps.sh.
script_started_as_job() {
    as_job=1 script_started "$@"
}

# Starts the command in the background, in a session and so a process group of its own,
# under the guard that tools/steps.sh gives a step, its process id (the group's) in $session.
# Should this shell end first, however (a test killed outright, by a test run's end or by
# ctest's time limit, runs no end of its own), the guard ends the group whole: TERM, then
# KILL after run_grace_seconds. session_started COMMAND...
guarded=(setsid env --default-signal=TERM setpriv --pdeathsig TERM
         bash "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/steps.sh" --guard)
session_started() {
    # The job's words are expanded in the job's own process.
    local starter=$BASHPID
    "${guarded[@]}" "$starter" "$run_grace_seconds" "$@" &
    session=$!
}

# A -dev package's tree: a header, a pkg-config file as Debian gives it, and its link name
# leading to LIBRARY (one this machine has, or not).
dev_tree() {
    local tree=${1:?dev_tree: no folder given} pc=$2 so=$3 library=$4 multiarch
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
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
    SCENE=${1:?new_scene: no folder given}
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
