#!/usr/bin/env bash
# The set-up scripts run by a player who is not root, against the stand-ins of
# tests/scripts/standins.sh: tools/play.sh installs what is missing through sudo and plays,
# the ARM step makes its sysroot, two set-ups at once take turns, one told to end while apt
# installs leaves nothing behind, and without sudo each script says in one line what to run
# instead, before it does anything, unless nothing is missing. The install's records are in
# a folder of root's that no one else may write to.
#
# The player is an id that no account of the machine has, and the stand-in sudo a setuid
# program that makes it root, as Debian's does. Neither may outlive the test, however it
# ends (ctest interrupted, which leaves the test's output a dead pipe, or everything killed
# at once), nor reach anyone else: so the test runs itself again in mount and process
# namespaces of its own, with a private /tmp (a tmpfs) that holds all it makes, and private
# copies of /etc/passwd and /etc/group that name the player. The kernel ends every process
# of the namespace with its first, and the tmpfs with the last; the machine's account files
# are never written. Debian's kernel refuses an O_CREAT open of another user's file in a
# sticky folder that others may write, root's open too (fs.protected_regular = 2); where
# the kernel does not, a preloaded library refuses such opens in its place, in whatever the
# test runs, as root too. Run as root (the namespaces take it), on a machine that gives
# them; otherwise each section is skipped, with status 77. One section a ctest test:
#
#   bash tests/scripts/NonRootTest.sh [SECTION...]
#
# For tests/scripts/NonRootKilledTest.sh, which ends it at chosen moments: where
# QUENDREL_TEST_MOMENTS names an open file descriptor, the test writes a line there at each
# moment (the first, "player ID", the player's id), and waits at the one QUENDREL_TEST_HOLD
# names, to be ended there: for three times QUENDREL_TEST_WAIT_SECONDS (300 unless set),
# longer than that test waits for it to end, so that one which takes no notice is seen.
set -uo pipefail

# moment NAME [DETAIL...]: the test has got to NAME (above).
moment() {
    [ -n "${QUENDREL_TEST_MOMENTS:-}" ] || return 0
    echo "$*" >&"$QUENDREL_TEST_MOMENTS"
    if [ "${QUENDREL_TEST_HOLD:-}" = "$1" ]; then
        sleep $((3 * ${QUENDREL_TEST_WAIT_SECONDS:-300})) &
        wait $!
    fi
}

case ${1:-} in
--list | --as-player)
    # Listing the sections (run_sections --list) needs neither root nor the namespaces.
    ;;
--isolated)
    # ---- as root, the first process of the namespaces
    # A process namespace's first process ignores every signal it has no handler for, and
    # the rest of the namespace ends with it: told to end, it ends, writing nothing (its
    # output may be a pipe that no one reads any more).
    trap 'trap "" PIPE; exit 130' INT
    trap 'trap "" PIPE; exit 143' TERM
    trap 'trap "" PIPE; exit 129' HUP
    if [ $$ -ne 1 ]; then
        echo "FAILED: --isolated is for the test's own namespaces, where it is process 1"
        exit 1
    fi
    id=$2
    player=quendrel-player-$id
    shift 2
    top=$(cd "$(dirname "$0")/../.." && pwd)
    moment player "$id"
    # The checkout may be under /tmp, which the tmpfs hides: it is copied from the working
    # folder, which stays where it was. The player reads what the test runs from the copy:
    # the checkout may sit in root's home.
    cd "$top" || exit 1
    if ! mount -t tmpfs -o mode=1777 quendrel-nonroot /tmp; then
        echo "FAILED: no tmpfs could be mounted over the namespace's /tmp"
        exit 1
    fi
    export TMPDIR=/tmp
    outer=/tmp/nonroot
    mkdir -m 755 "$outer"
    mkdir -p "$outer/top/tests" "$outer/top/fuzz"
    cp -a tools cmake "$outer/top/"
    cp -a tests/scripts "$outer/top/tests/"
    cp -a fuzz/run.sh "$outer/top/fuzz/"
    # The player's name, which the checks read (id -un), in the namespace's account files
    # only.
    cp /etc/passwd /etc/group "$outer/"
    echo "$player:x:$id:$id:Quendrel's test player:/nonexistent:/usr/sbin/nologin" \
        >> "$outer/passwd"
    echo "$player:x:$id:" >> "$outer/group"
    if ! mount --bind "$outer/passwd" /etc/passwd || ! mount --bind "$outer/group" /etc/group
    then
        echo "FAILED: the namespace's own account files could not be put in place"
        exit 1
    fi
    # glibc drops LD_PRELOAD and TMPDIR from a setuid program's environment: the stand-in
    # gives them back from the test's own variables, so that what runs as root is under the
    # rule too, and makes its temporary files where the test looks.
    cat > "$outer/sudo.c" <<'EOF'
#include <grp.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: sudo COMMAND [ARGUMENT...]\n");
        return 1;
    }
    if (setgroups(0, NULL) != 0 || setgid(0) != 0 || setuid(0) != 0) {
        perror("sudo");
        return 1;
    }
    const char *preload = getenv("QUENDREL_TEST_PRELOAD");
    const char *tmpdir = getenv("QUENDREL_TEST_TMPDIR");
    if (preload) {
        setenv("LD_PRELOAD", preload, 1);
    }
    if (tmpdir) {
        setenv("TMPDIR", tmpdir, 1);
    }
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
}
EOF
    cat > "$outer/protected.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* As the kernel's fs.protected_regular = 2: an O_CREAT open of an existing regular file in a
   sticky folder that others or its group may write is refused, unless the opener or the
   folder's owner owns the file. (With O_EXCL the open fails as the file exists.) */
static int refused(int dirfd, const char *path, int flags)
{
    struct stat file, dir;
    char parent[PATH_MAX];
    const char *slash = strrchr(path, '/');
    if (!(flags & O_CREAT) || (flags & O_EXCL)) {
        return 0;
    }
    if (fstatat(dirfd, path, &file, 0) != 0 || !S_ISREG(file.st_mode)) {
        return 0;
    }
    if (!slash) {
        strcpy(parent, ".");
    } else if (slash == path) {
        strcpy(parent, "/");
    } else {
        size_t n = (size_t)(slash - path);
        if (n >= sizeof parent) {
            return 0;
        }
        memcpy(parent, path, n);
        parent[n] = '\0';
    }
    if (fstatat(dirfd, parent, &dir, 0) != 0) {
        return 0;
    }
    if (!(dir.st_mode & S_ISVTX) || !(dir.st_mode & (S_IWOTH | S_IWGRP))) {
        return 0;
    }
    return file.st_uid != dir.st_uid && file.st_uid != geteuid();
}

static mode_t mode_of(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
}

#define REAL(name) static __typeof__(name) *real_##name; \
    if (!real_##name) real_##name = dlsym(RTLD_NEXT, #name)

int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    REAL(open);
    if (refused(AT_FDCWD, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return real_open(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    REAL(open64);
    if (refused(AT_FDCWD, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return real_open64(path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    REAL(openat);
    if (refused(dirfd, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return real_openat(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    REAL(openat64);
    if (refused(dirfd, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return real_openat64(dirfd, path, flags, mode);
}

int creat(const char *path, mode_t mode)
{
    return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char *path, mode_t mode)
{
    return open64(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

/* glibc's fopen opens through its own inner call, which no preloaded open sees. */
static int creates(const char *mode)
{
    return mode[0] == 'w' || mode[0] == 'a';
}

FILE *fopen(const char *path, const char *mode)
{
    REAL(fopen);
    if (creates(mode) && refused(AT_FDCWD, path, strchr(mode, 'x') ? O_CREAT | O_EXCL : O_CREAT)) {
        errno = EACCES;
        return NULL;
    }
    return real_fopen(path, mode);
}

FILE *fopen64(const char *path, const char *mode)
{
    REAL(fopen64);
    if (creates(mode) && refused(AT_FDCWD, path, strchr(mode, 'x') ? O_CREAT | O_EXCL : O_CREAT)) {
        errno = EACCES;
        return NULL;
    }
    return real_fopen64(path, mode);
}
EOF
    if ! cc -O -Wall -o "$outer/sudo" "$outer/sudo.c" ||
       ! cc -O -Wall -shared -fPIC -o "$outer/protected.so" "$outer/protected.c" -ldl; then
        echo "FAILED: the stand-in sudo or the preloaded rule could not be compiled"
        exit 1
    fi
    # Only the player may run the stand-in sudo, which makes anyone root.
    chown "root:$id" "$outer/sudo"
    chmod 4750 "$outer/sudo"
    chmod 644 "$outer/protected.so"
    moment sudo-made
    # The folder for everything temporary that the scripts make, as /tmp is: root's, sticky,
    # everyone's to write.
    mkdir -m 1777 "$outer/tmp"
    # In the background, so that a signal's trap runs at once rather than after the player
    # ends; with INT at its default, as from a terminal.
    setpriv --reuid="$id" --regid="$id" --clear-groups \
        env --default-signal=INT TMPDIR=/tmp HOME=/nonexistent USER="$player" LOGNAME="$player" \
            LD_PRELOAD="$outer/protected.so" QUENDREL_TEST_PRELOAD="$outer/protected.so" \
            QUENDREL_TEST_SUDO="$outer/sudo" QUENDREL_TEST_TMPDIR="$outer/tmp" \
        bash "$outer/top/tests/scripts/NonRootTest.sh" --as-player "$@" &
    wait $!
    status=$?
    moment clean-up
    exit $status ;;
*)
    # ---- as whoever runs the test
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipped: this test runs as root, which its namespaces and the player's id take"
        exit 77
    fi
    if ! unshare --mount --pid --fork --mount-proc --kill-child --propagation private \
         sh -c 'mount -t tmpfs quendrel-nonroot /tmp' 2>/dev/null; then
        echo "skipped: this machine gives no mount and process namespaces (unshare --mount" \
             "--pid), which keep what the test makes, a setuid program among it, from" \
             "outliving it"
        exit 77
    fi
    # An id that no account has, above those that useradd gives and the ranges commonly
    # set aside for containers. The process's own number keeps it apart from that of every
    # other test running at once, and so does each step past an account's, the largest
    # process number the kernel allows.
    id=$((1500000000 + $$))
    while getent passwd "$id" >/dev/null || getent group "$id" >/dev/null; do
        id=$((id + 4194304))
    done
    exec unshare --mount --pid --fork --mount-proc --kill-child --propagation private \
        bash "$0" --isolated "$id" "$@" ;;
esac

# ---- from here on, as the player
[ "$1" = --list ] || shift
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/standins.sh"
player=$(id -un)
[ -z "${QUENDREL_TEST_SUDO:-}" ] || ln -sf "$QUENDREL_TEST_SUDO" "$STANDINS/sudo"
# The stand-in apt-get, noting who ran it, and, as it installs, the owner and mode of the
# install's records folder (in $SCENE/records: "owner octal-mode" for each, none if there is
# none), the moment apt-install (above), and waiting at gate-apt-install (having made
# at-apt-install.PID) before it installs.
mv "$STANDINS/apt-get" "$STANDINS/apt-get-standin"
cat > "$STANDINS/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "$(id -un): apt-get $*" >> "$SCENE/users"
install=0
for a in "$@"; do
    case $a in
    install) install=1 ;;
    -s) install=0; break ;;
    esac
done
if [ $install -eq 1 ]; then
    records=$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'quendrel-records.*' -printf '%u %m\n')
    echo "${records:-none}" >> "$SCENE/records"
    if [ -n "${QUENDREL_TEST_MOMENTS:-}" ]; then
        echo apt-install >&"$QUENDREL_TEST_MOMENTS"
        if [ "${QUENDREL_TEST_HOLD:-}" = apt-install ]; then
            sleep $((3 * ${QUENDREL_TEST_WAIT_SECONDS:-300})) &
            wait $!
        fi
    fi
fi
if [ $install -eq 1 ] && [ -e "$SCENE/gate-apt-install" ]; then
    touch "$SCENE/at-apt-install.$$"
    while [ -e "$SCENE/gate-apt-install" ]; do sleep 0.05; done
fi
exec "$(dirname "$0")/apt-get-standin" "$@"
EOF
chmod +x "$STANDINS/apt-get"
export TMPDIR=${QUENDREL_TEST_TMPDIR:-${TMPDIR:-/tmp}}

# A scene where every package the scripts ask for is installed, SDL's libraries without
# their -dev packages (those are offered, for build-sdl/), an armhf closure of one package,
# and a game that says it runs. Its log files are the player's before anything run as root
# writes to them.
full_scene() {
    new_scene "$1" 1.2.15+dfsg2-8 1.2.12-13+b2 1.0
    (. "$top/tools/packages.sh"
     printf '%s 1\n' "${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${ARM_PACKAGES[@]}") |
        awk 'FNR == NR { have[$1] = 1; next } !($1 in have) && !seen[$1]++' \
            "$SCENE/installed" - >> "$SCENE/installed"
    echo "libsdl1.2-dev 1.2.15+dfsg2-8" > "$SCENE/arm-closure"
    mkdir -p "$SCENE/armdebs/libsdl1.2-dev/usr/include/SDL"
    echo header > "$SCENE/armdebs/libsdl1.2-dev/usr/include/SDL/SDL.h"
    cat > "$SCENE/on-build" <<'GAME'
#!/usr/bin/env bash
mkdir -p "$1"
printf '#!/usr/bin/env bash\necho "the game runs as $(id -un)"\n' > "$1/quendrel"
chmod +x "$1/quendrel"
GAME
    chmod +x "$SCENE/on-build"
    : > "$SCENE/calls"
    : > "$SCENE/users"
    : > "$SCENE/records"
}

# The scene without the package named.
lacking() {
    sed -i "/^$1 /d" "$SCENE/installed"
}

# Whether everything in the folder is the player's (nothing there that the player could not
# change or remove), saying what is not.
all_players() {
    local others
    others=$(find "$1" ! -user "$player")
    [ -z "$others" ] || { echo "not $player's: $others"; return 1; }
}

# Whether the scripts left nothing in the temporary folder, saying what they left.
nothing_left() {
    local left
    left=$(ls -A "$TMPDIR")
    [ -z "$left" ] || { echo "left in the temporary folder: $left"; return 1; }
}

# Whether the install's records folder, as the stand-in apt-get saw it while it installed,
# was root's and not for its group or others to write to: made by the user, the folder
# would let the user point what root writes there anywhere, with a link. Says what it saw.
records_roots() {
    local owner mode
    while read -r owner mode; do
        [ "$owner" = root ] && [ $((8#$mode & 8#022)) -eq 0 ] ||
            { echo "the install's records folder: $(cat "$SCENE/records")"; return 1; }
    done < "$SCENE/records"
    [ -s "$SCENE/records" ]
}

# ---- the README's first command on a machine that lacks one of the game's packages
section_play() {
    full_scene "$work/play"
    lacking libsdl-mixer1.2
    local q=$work/played
    fake_checkout "$top" "$q"
    run_script "$work/said" "$q" tools/play.sh
    check "tools/play.sh passes as $player" [ $? -eq 0 ]
    check "the missing package is installed" grep -q '^libsdl-mixer1.2 ' "$SCENE/installed"
    check "it is installed as root, through sudo" \
        grep -q '^root: apt-get install -y -qq --no-remove .* libsdl-mixer1.2$' "$SCENE/users"
    check "SDL's headers are downloaded as $player" \
        grep -q "^$player: apt-get download -qq libsdl-mixer1.2-dev=1.0" "$SCENE/users"
    check "build-sdl/ is made" [ -f "$q/build-sdl/include/SDL/SDL_mixer.h" ]
    check "the game runs" grep -qx "the game runs as $player" "$work/said"
    check "the install's records are in a folder of root's that no one else may write to" \
        records_roots
    check "everything in the checkout is $player's" all_players "$q"
    check "the set-up leaves nothing in the temporary folder" nothing_left
    [ $failed -eq 0 ] || cat "$work/said"
}

# ---- the ARM step, which installs a missing native tool and makes its sysroot
section_arm() {
    full_scene "$work/arm"
    lacking qemu-user
    local q=$work/armed
    fake_checkout "$top" "$q"
    run_script "$work/said" "$q" tools/test-arm.sh
    check "tools/test-arm.sh passes as $player" [ $? -eq 0 ]
    check "the missing tool is installed as root" \
        grep -q '^root: apt-get install -y -qq --no-remove .* qemu-user$' "$SCENE/users"
    check "the private apt runs as $player" \
        grep -q "^$player: apt-get .*APT::Architecture=armhf.* install -y --download-only" \
        "$SCENE/users"
    check "the sysroot is made" [ -f "$q/build-arm/sysroot/usr/include/SDL/SDL.h" ]
    check "everything in the checkout is $player's" all_players "$q"
    check "the ARM step leaves nothing in the temporary folder" nothing_left
    [ $failed -eq 0 ] || cat "$work/said"
}

# ---- two set-ups at once in one checkout take turns by its lock files
section_twice() {
    full_scene "$work/twice"
    local q=$work/twice-checkout
    fake_checkout "$top" "$q"
    run_script "$work/said" "$q" tools/setup.sh --game
    check "a first set-up passes" [ $? -eq 0 ]
    two_runs_at_once "$work" build "$q" tools/setup.sh --game
    check "the lock files are $player's" all_players "$q/build-locks"
}

# ---- told to end while apt installs, the set-up waits for the install and leaves none of
# its records behind
section_interrupted() {
    full_scene "$work/interrupted"
    lacking libsdl-mixer1.2
    local q=$work/interrupted-checkout
    fake_checkout "$top" "$q"
    told_to_end TERM 143 apt-install "$TMPDIR/*" "$q" tools/setup.sh --game
    check "the install it waited for is done" grep -q '^libsdl-mixer1.2 ' "$SCENE/installed"
    run_script "$work/said" "$q" tools/setup.sh --game
    check "a set-up after it passes" [ $? -eq 0 ]
}

# ---- without sudo: a script that needs a package says in one line what to run instead and
# does nothing else; one that needs none goes on
section_no_sudo() {
    # The stand-ins without their sudo: the machine's, should it have one, is never on the
    # PATH of a script under test (machine_tools, tests/scripts/standins.sh).
    local standins=$work/bin-no-sudo
    cp -a "$STANDINS" "$standins"
    rm -f "$standins/sudo"
    local script prog lacks q said status n=0
    # script | the script that speaks | the package the scene lacks, or - for none
    while IFS='|' read -r script prog lacks; do
        n=$((n + 1))
        full_scene "$work/no-sudo-$n"
        [ "$lacks" = - ] || lacking "$lacks"
        q=$work/no-sudo-checkout-$n
        fake_checkout "$top" "$q"
        STANDINS=$standins run_script "$work/said" "$q" "$script"
        status=$?
        if [ "$lacks" = - ]; then
            check "$script without sudo, nothing missing, passes" [ $status -eq 0 ]
            continue
        fi
        said=$(cat "$work/said")
        check "$script without sudo, lacking $lacks, fails" [ $status -ne 0 ]
        check "$script without sudo, lacking $lacks, says so in one line, with what to run" \
            grep -qx "$prog: .*sudo.*apt-get install [^|]*\\b$lacks\\b.*" <<<"$said"
        check "$script without sudo, lacking $lacks, says nothing else" \
            [ "$(wc -l <<<"$said")" -eq 1 ]
        check "$script without sudo, lacking $lacks, takes no lock" [ ! -e "$q/build-locks" ]
        check "$script without sudo, lacking $lacks, runs nothing" [ ! -s "$SCENE/calls" ]
        [ $failed -eq 0 ] || echo "$said"
    done <<'EOF'
tools/play.sh|tools/setup.sh|libsdl-mixer1.2
tools/test.sh|tools/test.sh|valgrind
tools/test.sh|tools/test.sh|qemu-user
tools/test-arm.sh|tools/test-arm.sh|qemu-user
tools/play.sh|tools/setup.sh|-
tools/test-arm.sh|tools/test-arm.sh|-
EOF
}

run_sections "$@"
