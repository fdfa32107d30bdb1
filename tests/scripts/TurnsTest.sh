#!/usr/bin/env bash
# A run's turns and what it empties as it takes them (tools/lock.sh), in checkouts of their
# own: take_turn empties a build folder's tmp/ of what a test killed outright left there,
# and leaves the folder of a test that still runs, whoever started it; while a test is
# making its folder there it says so and waits; tmp/ stays, a mount point too. A set-up that
# configures a stale build folder afresh empties its tmp/ the same way. Whatever makes tmp/
# makes it open only to those who may write it, and a user who cannot write the checkout can
# neither open its locks and tmp/ nor take its turns. And a
# script under test whose stand-ins' folder has gone fails, never reaching the machine's own
# package tools, sudo or account tools in a stand-in's place. One section a ctest test:
#
#   bash tests/scripts/TurnsTest.sh [SECTION...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/standins.sh"
SCENE=$work/scene
mkdir -p "$SCENE"

# A checkout of the scripts in FOLDER, with empty.sh: takes the turns that tools/test.sh
# takes first, emptying build/tmp/ and build-asan/tmp/ as that script does; and folder.sh
# FUNCTION ARGUMENT...: runs one of tools/buildfolder.sh's (configure, compile) as a set-up
# does, having taken the build's turn, which empties nothing.
turns_checkout() {
    fake_checkout "$top" "$1"
    cat > "$1/empty.sh" <<'EOF'
set -euo pipefail
PROG=tools/test.sh
. tools/lock.sh
take_turn tests "test run" build-asan
take_turn build build build
EOF
    cat > "$1/folder.sh" <<'EOF'
set -euo pipefail
PROG=tools/setup.sh
. tools/lock.sh
. tools/buildfolder.sh
take_turn build build
"$@"
EOF
}

# Makes the checkout's build/ one that was configured at another path, which a set-up's
# configure makes afresh: SDL's headers from build-sdl/, as the checkout says.
stale_build() {
    mkdir -p "$1/build-sdl" "$1/build/CMakeFiles"
    echo "libsdl1.2-dev=1.2.15-5" > "$1/build-sdl/unpacked"
    echo "CMAKE_CACHEFILE_DIR:INTERNAL=/elsewhere/build" > "$1/build/CMakeCache.txt"
    echo "/elsewhere/build with build-sdl/ of libsdl1.2-dev=1.2.15-5 " \
        > "$1/build/configured-against"
    touch "$1/build/CMakeFiles/Makefile.cmake"
}

# A scripts' test as it keeps its own folder: test_folder in $TMPDIR, a file of its own
# there, a line with the folder's path in READY; then it waits while GATE exists, and passes
# where its file is still there: bash "$work/user.sh" READY GATE
cat > "$work/user.sh" <<EOF
. "$top/tests/scripts/check.sh"
test_folder mine
echo mine > "\$mine/file"
echo "\$mine" > "\$1.new" && mv "\$1.new" "\$1"
while [ -e "\$2" ]; do sleep 0.05; done
[ -e "\$mine/file" ]
status=\$?
rm -rf "\$mine"
exit \$status
EOF

# Whether nothing is at the path, not even a link.
gone() {
    [ ! -e "$1" ] && [ ! -L "$1" ]
}

# ---- a run that takes the turn, and a set-up that configures a stale build/ afresh, remove
# what a killed test, a test program and the builds left in build/tmp/, and leave a live
# test's folder as it is
section_live_kept() {
    local q tmp live dead user killed inode name how emptier n=0
    # how | what empties build/tmp/
    while IFS='|' read -r how emptier; do
        n=$((n + 1))
        q=$work/checkout-$n
        turns_checkout "$q"
        [ "$emptier" = empty.sh ] || stale_build "$q"
        tmp=$q/build/tmp
        mkdir -p "$tmp"
        touch "$SCENE/gate-live"
        TMPDIR=$tmp bash "$work/user.sh" "$SCENE/live-$n" "$SCENE/gate-live" &
        user=$!
        check "$how: a live test has its folder" wait_for test -s "$SCENE/live-$n"
        live=$(cat "$SCENE/live-$n")
        touch "$SCENE/gate-dead"
        TMPDIR=$tmp setsid bash "$work/user.sh" "$SCENE/dead-$n" "$SCENE/gate-dead" &
        killed=$!
        check "$how: a test to be killed outright, with its group, has its folder" \
            wait_for test -s "$SCENE/dead-$n"
        dead=$(cat "$SCENE/dead-$n")
        kill -KILL -- "-$killed"
        wait_ended "$how: the test killed outright ends" "$killed"
        # What it started (a sleep as it waited) has the folder's descriptor until it has
        # ended.
        check "$how: the killed test's lock has gone with it" wait_for flock -n -x "$dead" true
        # A test program's folder that it never locked, names a careless removal trips on,
        # what the builds leave loose, and links to what is not the folder's.
        mkdir -p "$tmp/quendrel_tests-AbC123/tree" "$tmp/-a folder" "$tmp/.hidden" \
            "$work/outside"
        touch "$tmp/quendrel_tests-AbC123/tree/file" "$tmp/-a folder/file" \
            "$tmp/cc1plus.loose" "$tmp/.loose" "$work/outside/file"
        ln -s "$work/outside" "$tmp/link-to-a-folder"
        ln -s "$work/outside/file" "$tmp/link-to-a-file"
        inode=$(stat -c %i "$tmp")
        run_script "$work/said" "$q" $emptier
        check "$how: it passes" [ $? -eq 0 ]
        check "$how: the live test's folder stays, and its file" [ -e "$live/file" ]
        check "$how: the killed test's folder goes" [ ! -e "$dead" ]
        for name in quendrel_tests-AbC123 "-a folder" .hidden cc1plus.loose .loose \
                    link-to-a-folder link-to-a-file; do
            check "$how: $name goes" gone "$tmp/$name"
        done
        check "$how: what the links led to stays" [ -e "$work/outside/file" ]
        check "$how: build/tmp/ stays, the same folder" \
            [ "$(stat -c %i "$tmp" 2>/dev/null)" = "$inode" ]
        if [ "$emptier" = empty.sh ]; then
            check "$how: build-asan/tmp/ is made" [ -d "$q/build-asan/tmp" ]
        else
            check "$how: what CMake made in build/ goes" \
                [ ! -e "$q/build/CMakeFiles/Makefile.cmake" ]
            check "$how: build/ is configured afresh" \
                grep -qx "CMAKE_CACHEFILE_DIR:INTERNAL=$q/build" "$q/build/CMakeCache.txt"
        fi
        rm -f "$SCENE/gate-live"
        check "$how: the live test passes, having its files to its end" ended_with 0 "$user"
        [ $failed -eq 0 ] || { cat "$work/said"; ls -AR "$tmp"; return; }
    done <<'EOF'
a run that takes the turn|empty.sh
a set-up that configures a stale build/ afresh|folder.sh configure build
EOF
}

# ---- while a test makes its folder in tmp/ (holding tmp/ shared), the run says that it
# waits, and for what, and empties tmp/ once the test has let go
section_waits_for_a_folder_made() {
    local q=$work/checkout maker
    turns_checkout "$q"
    mkdir -p "$q/build/tmp/quendrel-scripts.killed"
    touch "$SCENE/gate-making"
    flock -s "$q/build/tmp" bash -c 'touch "$0.holds" && while [ -e "$0" ]; do sleep 0.05; done' \
        "$SCENE/gate-making" &
    maker=$!
    check "a test is making its folder" wait_for test -e "$SCENE/gate-making.holds"
    script_started "$work/said" "$q" empty.sh
    check "the run waits" wait_for waits_in_flock "$tag"
    check "it says so, and for what" \
        grep -qx "tools/test.sh: a test is making its folder in build/tmp/; waiting for it" \
            "$work/said"
    check "it says nothing else" [ "$(wc -l < "$work/said")" -eq 1 ]
    check "it has emptied nothing meanwhile" [ -d "$q/build/tmp/quendrel-scripts.killed" ]
    rm -f "$SCENE/gate-making"
    check "the test that made its folder goes on" ended_with 0 "$maker"
    check "the run passes" ended_with 0 "$started" has_ended "$run"
    check "and empties tmp/" [ ! -e "$q/build/tmp/quendrel-scripts.killed" ]
    [ $failed -eq 0 ] || cat "$work/said"
}

# ---- a build folder's tmp/ that is a mount point (a tmpfs, in a mount namespace of the
# test's own): its files go, the folder stays mounted
section_mount_point() {
    if [ -z "${QUENDREL_TEST_MOUNT_NAMESPACE:-}" ]; then
        if [ "$(id -u)" -ne 0 ]; then
            skip_section "the test mounts a tmpfs in a mount namespace, which takes root"
            return
        fi
        if ! unshare --mount --propagation private true 2>/dev/null; then
            skip_section "this machine makes no mount namespace (unshare --mount failed)"
            return
        fi
        # Its folders go in this test's own, which the test's end removes; --kill-child ends
        # the namespaces, and so all in them, should unshare be killed.
        local status
        TMPDIR=$work QUENDREL_TEST_MOUNT_NAMESPACE=1 unshare --mount --propagation private \
            --pid --fork --mount-proc --kill-child bash "$top/tests/scripts/TurnsTest.sh" \
            mount_point
        status=$?
        [ $status -ne 77 ] || exit 77
        check "the test in a mount namespace of its own passes" [ $status -eq 0 ]
        return
    fi
    local q=$work/checkout tmp status how emptier
    turns_checkout "$q"
    tmp=$q/build/tmp
    mkdir -p "$tmp"
    if ! mount -t tmpfs quendrel-turns "$tmp"; then
        check "a tmpfs is mounted over build/tmp/" false
        return
    fi
    # how | what empties build/tmp/
    while IFS='|' read -r how emptier; do
        [ "$emptier" = empty.sh ] || stale_build "$q"
        mkdir "$tmp/quendrel-scripts.killed"
        touch "$tmp/loose"
        run_script "$work/said" "$q" $emptier
        status=$?
        check "$how: it passes" [ $status -eq 0 ]
        check "$how: build/tmp/ is still mounted" mountpoint -q "$tmp"
        check "$how: what it held goes" [ -z "$(ls -A "$tmp")" ]
        [ $failed -eq 0 ] || { cat "$work/said"; break; }
    done <<'EOF'
a run that takes the turn|empty.sh
a set-up that configures a stale build/ afresh|folder.sh configure build
EOF
    umount "$tmp"
}

# ---- build/tmp/ is made open only to the classes of users that may write it by all that
# makes it where it is missing: the run that takes the turn, a set-up's configure and build,
# and CMake's own configure of a build folder made by hand
section_made_writers_only() {
    local q maker umask_given mode mask status n=0
    # what makes build/tmp/ | umask | its mode
    while IFS='|' read -r maker umask_given mode; do
        n=$((n + 1))
        q=$work/checkout-$n
        turns_checkout "$q"
        mask=$(umask)
        umask "$umask_given"
        if [ "$maker" = cmake ]; then
            # Only the configure, which makes tmp/ before it looks for anything else.
            TMPDIR=$work/tmp cmake -S "$top" -B "$q/build" > "$work/said" 2>&1
        else
            run_script "$work/said" "$q" $maker
        fi
        status=$?
        umask "$mask"
        check "$maker, umask $umask_given: it passes" [ $status -eq 0 ]
        check "$maker, umask $umask_given: build/tmp/ is $mode" \
            [ "$(stat -c %a "$q/build/tmp" 2>/dev/null)" = "$mode" ]
        [ $failed -eq 0 ] || { cat "$work/said"; return; }
    done <<'ROWS'
empty.sh|022|700
folder.sh configure build|022|700
folder.sh compile build|022|700
folder.sh compile build|002|770
cmake|022|700
cmake|002|770
ROWS
}

# ---- a user who cannot write the checkout (an id no account has) can neither open its
# locks and build/tmp/ to hold them, nor take its turns: in a new checkout, and in one whose
# lock files and tmp/ an older run made readable to all (which keep only what the write bits
# allow), with the umask of the run given
section_other_user() {
    if [ "$(id -u)" -ne 0 ]; then
        skip_section "the test runs commands as another user, which takes root"
        return
    fi
    local user q n=0 umask_given older locks lock tmp status mask
    user=$(unlisted_id 47000)
    # umask | readable before | the modes of build-locks/, its locks and build/tmp/ after
    while IFS='|' read -r umask_given older locks lock tmp; do
        n=$((n + 1))
        q=$work/checkout-$n
        turns_checkout "$q"
        chmod 755 "$q"
        if [ "$older" = yes ]; then
            mkdir -m 755 -p "$q/build-locks" "$q/build/tmp"
            touch "$q/build-locks/tests" "$q/build-locks/build"
            chmod 644 "$q/build-locks/tests" "$q/build-locks/build"
            chmod 755 "$q/build/tmp"
        fi
        mask=$(umask)
        umask "$umask_given"
        run_script "$work/said" "$q" empty.sh
        status=$?
        umask "$mask"
        check "row $n: the turns are taken" [ $status -eq 0 ]
        check "row $n: build-locks/ is $locks" [ "$(stat -c %a "$q/build-locks")" = "$locks" ]
        check "row $n: its locks are $lock" \
            [ "$(stat -c %a "$q/build-locks/tests" "$q/build-locks/build" | sort -u)" = "$lock" ]
        check "row $n: build/tmp/ is $tmp" [ "$(stat -c %a "$q/build/tmp")" = "$tmp" ]
        # From within the checkout, which the user may read: nothing of the folders above it
        # stands in the way.
        as_user "$user" "$q" flock -n -s build-locks/build true
        check "row $n: the user cannot hold the build's turn" [ $? -ne 0 ]
        as_user "$user" "$q" flock -n -s build/tmp true
        check "row $n: nor build/tmp/" [ $? -ne 0 ]
        as_user "$user" "$q" bash empty.sh
        check "row $n: nor take the turns" [ $? -ne 0 ]
        [ $failed -eq 0 ] || { cat "$work/said"; ls -la "$q/build-locks" "$q/build"; return; }
    done <<'EOF'
022|no|700|600|700
022|yes|700|600|700
002|no|770|660|770
002|yes|700|600|700
EOF
}

# Runs the command as the user ID, with no group of root's, in FOLDER: as_user ID FOLDER
# COMMAND...
as_user() {
    local id=$1 folder=$2
    shift 2
    (cd "$folder" && exec setpriv --reuid="$id" --regid="$id" --clear-groups "$@") \
        >> "$work/as-user.said" 2>&1
}

# ---- a script under test whose stand-ins' folder goes while it runs (as a run that emptied
# the test's folder under it did), or that lacks a stand-in, fails and reaches none of the
# machine's package tools, sudo or account tools: stand-ins of those that note each call,
# first on the PATH as the machine's own, are never called. The set-up is held at its turn,
# which the test holds, while the folder goes.
section_standins_gone() {
    local machine=$work/machine standins=$STANDINS copy q tool how tools holder n=0
    mkdir -p "$machine"
    for tool in apt apt-get apt-cache apt-mark dpkg dpkg-query dpkg-deb sudo su useradd \
                groupadd; do
        printf '#!/bin/sh\necho "%s $*" >> "%s"\nexit 1\n' "$tool" "$work/reached" \
            > "$machine/$tool"
        chmod +x "$machine/$tool"
    done
    new_scene "$work/scene-gone" 1.2.15-5 1.2.12-14 1.2.12-16
    # what becomes of the stand-ins | the stand-ins it lacks from the start
    while IFS='|' read -r how tools; do
        n=$((n + 1))
        copy=$work/standins-$n
        PATH="$machine:$PATH" standins_on "$copy"
        STANDINS=$standins
        for tool in $tools; do
            rm -f "$copy/$tool"
        done
        q=$work/gone-$n
        fake_checkout "$top" "$q"
        mkdir -p "$q/build-locks"
        touch "$SCENE/gate-turn"
        flock "$q/build-locks/build" bash -c 'touch "$0.held" && while [ -e "$0" ]; do sleep 0.05; done' \
            "$SCENE/gate-turn" &
        holder=$!
        check "$how: the test holds the set-up's turn" wait_for test -e "$SCENE/gate-turn.held"
        rm -f "$SCENE/gate-turn.held"
        PATH="$machine:$PATH" STANDINS=$copy script_started_alone "$work/said" "$q" \
            tools/setup.sh --game
        check "$how: the set-up waits for its turn" wait_for waits_in_flock "$tag"
        [ "$how" != gone ] || rm -rf "${copy:?}"
        rm -f "$SCENE/gate-turn"
        check "$how: the test lets the turn go" ended_with 0 "$holder"
        wait_ended "$how: the set-up ends" "$started" has_ended "$run"
        check "$how: the set-up fails" [ "$ended" != 0 ]
        check "$how: it reaches none of the machine's package, sudo or account tools" \
            [ ! -e "$work/reached" ]
        [ $failed -eq 0 ] || { cat "$work/said" "$work/reached"; return; }
    done <<'EOF'
gone|
lacking dpkg-query|dpkg-query
lacking apt-get and sudo|apt-get sudo
EOF
}

run_sections "$@"
