#!/usr/bin/env bash
# The set-up scripts' promise that the machine's packages stay as they were: what
# tools/samepackages.sh counts as a change, and how tools/packages.sh plans an install,
# against stand-ins for dpkg-query, apt-get, apt-cache and apt-mark that play the plans
# apt would make. One section a ctest test:
#
#   bash tests/scripts/PackagesTest.sh [SECTION...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
# The stand-ins and their scene: tests/scripts/standins.sh.
. "$top/tests/scripts/standins.sh"

# ---- what counts as a change
section_changes() {
    cat > "$work/before" <<'EOF'
architecture i386
package libc6:amd64 2.36-9+deb12u14
package libxml2:amd64 2.9.14+dfsg-1.3~deb12u1
EOF
    # name | lines the machine has now (replacing the before's) | the one line said, or nothing
    while IFS='|' read -r name now said; do
        printf '%b' "$now" > "$work/now"
        out=$(bash "$top/tools/samepackages.sh" compare "$work/before" "$work/now" 2>&1)
        status=$?
        if [ -z "$said" ]; then
            check "$name" [ "$status" -eq 0 -a -z "$out" ]
        else
            check "$name" [ $status -ne 0 ]
            check "$name: says what" grep -qxF "$said" <<<"$out"
        fi
    done <<'EOF'
nothing changed|architecture i386\npackage libc6:amd64 2.36-9+deb12u14\npackage libxml2:amd64 2.9.14+dfsg-1.3~deb12u1\n|
a new native tool is no change|architecture i386\npackage libc6:amd64 2.36-9+deb12u14\npackage libxml2:amd64 2.9.14+dfsg-1.3~deb12u1\npackage qemu-user:amd64 1:7.2\n|
a package dpkg left half-configured|architecture i386\npackage libc6:amd64 2.36-9+deb12u14\npackage libxml2:amd64 2.9.14+dfsg-1.3~deb12u1\nstate libxml2:amd64 half-configured\n|not fully installed: libxml2:amd64 (half-configured)
a new package left unpacked|architecture i386\npackage libc6:amd64 2.36-9+deb12u14\npackage libxml2:amd64 2.9.14+dfsg-1.3~deb12u1\npackage qemu-user:amd64 1:7.2\nstate qemu-user:amd64 unpacked\n|not fully installed: qemu-user:amd64 (unpacked)
an upgrade|architecture i386\npackage libc6:amd64 2.36-9+deb12u15\npackage libxml2:amd64 2.9.14+dfsg-1.3~deb12u1\n|changed: libc6:amd64 from 2.36-9+deb12u14 to 2.36-9+deb12u15
a removal|architecture i386\npackage libc6:amd64 2.36-9+deb12u14\n|removed: libxml2:amd64 2.9.14+dfsg-1.3~deb12u1
an architecture added|architecture armhf\narchitecture i386\npackage libc6:amd64 2.36-9+deb12u14\npackage libxml2:amd64 2.9.14+dfsg-1.3~deb12u1\n|architecture added: armhf
an architecture taken away|package libc6:amd64 2.36-9+deb12u14\npackage libxml2:amd64 2.9.14+dfsg-1.3~deb12u1\n|architecture taken away: i386
an armhf package installed|architecture i386\npackage libc6:amd64 2.36-9+deb12u14\npackage libc6:armhf 2.36-9+deb12u14\npackage libxml2:amd64 2.9.14+dfsg-1.3~deb12u1\n|armhf package installed: libc6:armhf 2.36-9+deb12u14
EOF
}

# ---- planning an install
# Runs install_missing on the packages given, in the scene's folder; the status it gave.
plan_install() {
    (export PATH="$(standins_path)" PROG=test SCENE=$SCENE
     . "$top/tools/packages.sh"
     SUDO=""
     install_missing "$@") > "$SCENE/said" 2>&1
}

# A -dev package at a security update of its library, which the machine has older: asked
# for at the library's version, the plan changes nothing; the dependency pinned on the way
# stays automatically installed.
section_sibling() {
    SCENE=$work/sibling
    mkdir -p "$SCENE"
    printf 'libxml2 2.9.14+dfsg-1.3~deb12u1\n' > "$SCENE/installed"
    printf 'libxml2-dev 2.9.14+dfsg-1.3~deb12u2\nlibxml2-dev 2.9.14+dfsg-1.3~deb12u1\n' \
        > "$SCENE/offered"
    cat > "$SCENE/plan-0" <<'EOF'
Inst libxml2 [2.9.14+dfsg-1.3~deb12u1] (2.9.14+dfsg-1.3~deb12u2 Debian-Security:12/oldstable-security [amd64])
Inst libxml2-dev (2.9.14+dfsg-1.3~deb12u2 Debian-Security:12/oldstable-security [amd64])
Inst libxml2-utils (2.9.14+dfsg-1.3~deb12u2 Debian-Security:12/oldstable-security [amd64])
EOF
    printf 'Inst libxml2-dev (2.9.14+dfsg-1.3~deb12u1 Debian:12.11/oldstable [amd64])\n' \
        > "$SCENE/plan-1"
    plan_install libxml2-dev
    check "the sibling's install succeeds" [ $? -eq 0 ]
    check "the sibling is asked for at the installed version" \
        grep -q '^apt-get install -y -qq --no-remove .* libxml2-dev=2.9.14+dfsg-1.3~deb12u1$' \
        "$SCENE/calls"
}

# A dependency pinned on the way, not one that was asked for, is marked automatic.
section_dependency() {
    SCENE=$work/dependency
    mkdir -p "$SCENE"
    printf 'libxml2 1.1\n' > "$SCENE/installed"
    printf 'libxml2-dev 1.2\nlibxml2-dev 1.1\n' > "$SCENE/offered"
    printf 'Inst libxml2 [1.1] (1.2 x [amd64])\nInst libxml2-dev (1.2 x [amd64])\nInst libsdl (2 x [amd64])\n' \
        > "$SCENE/plan-0"
    printf 'Inst libxml2-dev (1.1 x [amd64])\nInst libsdl (2 x [amd64])\n' > "$SCENE/plan-1"
    plan_install libsdl
    check "a pinned dependency's install succeeds" [ $? -eq 0 ]
    check "a pinned dependency is marked automatic" grep -qx 'apt-mark auto libxml2-dev' \
        "$SCENE/calls"
}

# The installed library's version is no longer offered: nothing is installed, and the
# script says which package would change.
section_gone() {
    SCENE=$work/gone
    mkdir -p "$SCENE"
    printf 'libglib2.0-0 2.74.6-2+deb12u8\n' > "$SCENE/installed"
    printf 'libglib2.0-dev 2.74.6-2+deb12u9\n' > "$SCENE/offered"
    cat > "$SCENE/plan-0" <<'EOF'
Inst libglib2.0-0 [2.74.6-2+deb12u8] (2.74.6-2+deb12u9 Debian:12.15/oldstable [amd64])
Inst libglib2.0-dev (2.74.6-2+deb12u9 Debian:12.15/oldstable [amd64])
EOF
    plan_install libglib2.0-dev
    check "an install that would upgrade fails" [ $? -ne 0 ]
    check "nothing is installed" bash -c "! grep -q '^apt-get install' '$SCENE/calls'"
    check "it names the upgrade" grep -q '^Inst libglib2.0-0 \[2.74.6-2+deb12u8\]' "$SCENE/said"
}

# A plan that removes an installed package is refused too.
section_removal() {
    SCENE=$work/removal
    mkdir -p "$SCENE"
    : > "$SCENE/installed"
    : > "$SCENE/offered"
    printf 'Remv mawk [1.3.4]\nInst original-awk (2012 x [amd64])\n' > "$SCENE/plan-0"
    plan_install original-awk
    check "an install that would remove fails" [ $? -ne 0 ]
    check "nothing is installed after a planned removal" \
        bash -c "! grep -q '^apt-get install' '$SCENE/calls'"
}

# dpkg stops half-way through the install: the step fails, naming what it left, whether
# apt reports the failure or not. A package half-configured before it is not blamed on it.
section_halfway() {
    for apt_status in 100 0; do
        SCENE=$work/halfway-$apt_status
        mkdir -p "$SCENE"
        printf 'libc6 2.36\nold-broken 1 half-configured\n' > "$SCENE/installed"
        : > "$SCENE/offered"
        printf 'Inst qemu-user (1:7.2 x [amd64])\n' > "$SCENE/plan-0"
        printf 'libc6 2.36\nold-broken 1 half-configured\nqemu-user 1:7.2 half-configured\n' \
            > "$SCENE/after-install"
        echo $apt_status > "$SCENE/install-status"
        plan_install qemu-user
        check "an install dpkg left half-way fails (apt's status $apt_status)" [ $? -ne 0 ]
        check "it names the package left half-way (apt's status $apt_status)" \
            grep -qxF 'not fully installed: qemu-user:amd64 (half-configured)' "$SCENE/said"
        check "a package half-way before is not blamed (apt's status $apt_status)" \
            bash -c "! grep -q old-broken '$SCENE/said'"
    done
}

# Another apt holds dpkg's lock (the daily timers installing updates): the install waits its
# turn, saying so once, and what that apt upgrades meanwhile is not the install's doing, which
# is compared from the moment it holds the lock. What dpkg does to a package once the install
# holds it still is (above).
section_meanwhile() {
    SCENE=$work/meanwhile
    mkdir -p "$SCENE"
    printf 'libc6 2.36-9+deb12u7\n' > "$SCENE/installed"
    : > "$SCENE/offered"
    printf 'Inst qemu-user (1:7.2 x [amd64])\n' > "$SCENE/plan-0"
    touch "$SCENE/dpkg-locked"
    plan_install qemu-user &
    local installing=$!
    says_it_waits() {
        grep -q '^test: another apt holds a lock that apt-get install needs (/var/lib/dpkg/lock-frontend, process 4343 (unattended-upgr)); waiting for it to finish, up to 600 s$' \
            "$SCENE/said"
    }
    check "an install whose lock another apt holds says it waits" wait_for says_it_waits
    sed -i "s/^libc6 .*/libc6 2.36-9+deb12u8/" "$SCENE/installed"
    rm -f "$SCENE/dpkg-locked"
    check "a package upgraded while the install waits for its turn is not blamed on it" \
        ended_with 0 $installing
    check "and is said nothing of" bash -c "! grep -q libc6 '$SCENE/said'"
    check "the install said it waits once" \
        [ "$(grep -c 'waiting for it to finish' "$SCENE/said")" -eq 1 ]
}

# Another apt holds the package lists' lock (the daily timers fetch them too): the refresh
# waits its turn, saying so once, and goes on when that apt has finished; past the wait, it
# fails with what apt said.
section_lists_locked() {
    SCENE=$work/lists
    mkdir -p "$SCENE"
    : > "$SCENE/installed"
    : > "$SCENE/offered"
    printf 'Inst qemu-user (1:7.2 x [amd64])\n' > "$SCENE/plan-0"
    touch "$SCENE/lists-locked"
    plan_install qemu-user &
    installing=$!
    says_it_waits() {
        grep -q '^test: another apt holds a lock that apt-get update needs (/var/lib/apt/lists/lock, process 4242 (apt-get)); waiting for it to finish, up to 600 s$' \
            "$SCENE/said"
    }
    check "a refresh of the lists that another apt holds says it waits" wait_for says_it_waits
    rm -f "$SCENE/lists-locked"
    check "it goes on when the other apt has finished" ended_with 0 $installing
    check "it said it waits once" [ "$(grep -c 'waiting for it to finish' "$SCENE/said")" -eq 1 ]
    check "it says it goes on" grep -q '^test: the other apt has finished; going on$' "$SCENE/said"
    check "then it installs" grep -q '^apt-get install -y .* qemu-user$' "$SCENE/calls"
    touch "$SCENE/lists-locked"
    : > "$SCENE/calls"
    : > "$SCENE/installed"
    QUENDREL_APT_WAIT_SECONDS=1 plan_install qemu-user
    check "a lock held past the wait fails the refresh" [ $? -ne 0 ]
    check "with what apt said" grep -q '^E: Unable to lock directory /var/lib/apt/lists/$' \
        "$SCENE/said"
    check "installing nothing" bash -c "! grep -q '^apt-get install -y' '$SCENE/calls'"
}

# Each lock another apt may hold, whatever language apt speaks: the step waits its turn,
# saying which lock and which process hold it, and goes on when that apt has finished.
section_locks_held() {
    local name held what said env
    # name | the scene's lock | the step that needs it | what the step says holds it |
    # the user's language
    while IFS='|' read -r name held what said env; do
        SCENE=$work/locks-$held
        mkdir -p "$SCENE"
        : > "$SCENE/installed"
        : > "$SCENE/offered"
        printf 'Inst qemu-user (1:7.2 x [amd64])\n' > "$SCENE/plan-0"
        touch "$SCENE/$held"
        # (bash warns, where the machine lacks the locale, that it cannot set it.)
        ([ -z "$env" ] || export $env 2>/dev/null
         plan_install qemu-user
         echo $? > "$SCENE/ended") &
        says_it_waits() {
            grep -qsF "test: another apt holds a lock that $what needs ($said); waiting for it to finish, up to 600 s" \
                "$SCENE/said"
        }
        says_or_ends() {
            says_it_waits || [ -e "$SCENE/ended" ]
        }
        check "$name: the step waits or ends" wait_for says_or_ends
        check "$name: it says it waits, for which lock" says_it_waits
        rm -f "$SCENE/$held"
        check "$name: it ends" wait_for test -s "$SCENE/ended"
        check "$name: it goes on when the other apt has finished" \
            [ "$(cat "$SCENE/ended")" -eq 0 ]
        check "$name: then it installs" grep -q '^apt-get install -y .* qemu-user$' \
            "$SCENE/calls"
    done <<'EOF'
the downloads' lock|archives-locked|apt-get install|/var/cache/apt/archives/lock, process 4444 (apt-get)|
the lists' lock, apt speaking German|lists-locked|apt-get update|/var/lib/apt/lists/lock, process 4242 (apt-get)|LANGUAGE=de LANG=de_DE.UTF-8
dpkg's lock, apt speaking German|dpkg-locked|apt-get install|/var/lib/dpkg/lock-frontend, process 4343 (unattended-upgr)|LANGUAGE=de:en LC_ALL=de_DE.UTF-8
EOF
}

# A wait for the tests' knob that is no number is not taken: its text is never run.
section_wait_knob() {
    SCENE=$work/knob
    mkdir -p "$SCENE"
    : > "$SCENE/installed"
    : > "$SCENE/offered"
    printf 'Inst qemu-user (1:7.2 x [amd64])\n' > "$SCENE/plan-0"
    QUENDREL_APT_WAIT_SECONDS="a[\$(touch $SCENE/ran)]" plan_install qemu-user
    check "a wait that is no number still installs" [ $? -eq 0 ]
    check "its text is not run" [ ! -e "$SCENE/ran" ]
    check "it says the wait is no number" \
        grep -q "^test: QUENDREL_APT_WAIT_SECONDS is not a number of seconds" "$SCENE/said"
}

# Nothing missing: apt is not asked at all.
section_nothing_missing() {
    SCENE=$work/none
    mkdir -p "$SCENE"
    printf 'cmake 3.25\n' > "$SCENE/installed"
    : > "$SCENE/offered"
    plan_install cmake
    check "nothing missing succeeds" [ $? -eq 0 ]
    check "nothing missing asks apt nothing" [ ! -e "$SCENE/calls" ]
}

# Of the packages named, those installed are left out and every other is asked for: one
# absent whose name begins that of another named and installed, one that dpkg left half-way,
# one removed with its configuration kept.
section_only_missing() {
    SCENE=$work/some
    mkdir -p "$SCENE"
    printf '%s\n' 'cmake-data 3.25' 'pkg-config 1.8' 'libxml2-dev 2.9 half-installed' \
        'xvfb 21.1 config-files' > "$SCENE/installed"
    : > "$SCENE/offered"
    plan_install cmake cmake-data pkg-config libxml2-dev xvfb
    check "an install of some that are missing succeeds" [ $? -eq 0 ]
    check "it asks for those not installed, and those alone" \
        grep -qx 'apt-get -s install cmake libxml2-dev xvfb' "$SCENE/calls"
}

run_sections "$@"
