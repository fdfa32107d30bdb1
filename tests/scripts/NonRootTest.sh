#!/usr/bin/env bash
# The set-up scripts run by a player who is not root, against the stand-ins of
# tests/scripts/standins.sh: tools/play.sh installs what is missing through sudo and plays,
# the ARM step makes its sysroot, two set-ups at once take turns, one told to end while apt
# installs leaves nothing behind, and without sudo each script says in one line what to run
# instead, before it does anything, unless nothing is missing.
#
# The test adds a user of its own and runs itself again as that user; the stand-in sudo is
# a setuid program that makes the caller root, as Debian's does. Debian's kernel refuses an
# O_CREAT open of another user's file in a sticky folder that others may write, root's open
# too (fs.protected_regular = 2); where the kernel does not, a preloaded library refuses
# such opens in its place, in whatever the test runs, as root too. Run as root (adding a
# user takes it); otherwise each section is skipped, with status 77. One section a ctest
# test:
#
#   bash tests/scripts/NonRootTest.sh [SECTION...]
set -uo pipefail

# Listing the sections (run_sections --list) needs neither root nor the user.
if [ "${1:-}" != --as-player ] && [ "${1:-}" != --list ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipped: this test adds a user to run the set-up as, which takes root"
        exit 77
    fi
    top=$(cd "$(dirname "$0")/../.." && pwd)
    player=quendrel-player-$$
    # useradd and userdel refuse while another holds the lock on /etc/passwd: the sections,
    # run side by side, add and remove their users in turn.
    users_lock=/tmp/quendrel-test-users.lock
    outer=$(mktemp -d)
    trap 'flock "$users_lock" userdel -f "$player" 2>/dev/null; rm -rf "$outer"' EXIT
    # A user of this name is one left by a killed run that had this process's id.
    flock "$users_lock" sh -c "! id -u '$player' >/dev/null 2>&1 || userdel -f '$player'"
    if ! flock "$users_lock" useradd --user-group --no-create-home --home-dir /nonexistent \
         --shell /usr/sbin/nologin "$player"; then
        echo "FAILED: the test's user $player could not be added"
        exit 1
    fi
    # The player reads what the test runs from a copy: the checkout may sit in root's home.
    chmod 755 "$outer"
    mkdir -p "$outer/top/tests" "$outer/top/fuzz"
    cp -a "$top/tools" "$top/cmake" "$outer/top/"
    cp -a "$top/tests/scripts" "$outer/top/tests/"
    cp -a "$top/fuzz/run.sh" "$outer/top/fuzz/"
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
    # Only the test's user may run the stand-in sudo, which makes anyone root.
    chown "root:$player" "$outer/sudo"
    chmod 4750 "$outer/sudo"
    chmod 644 "$outer/protected.so"
    # The folder for everything temporary that the scripts make, as /tmp is: root's, sticky,
    # everyone's to write.
    mkdir -m 1777 "$outer/tmp"
    setpriv --reuid="$player" --regid="$player" --init-groups \
        env -u TMPDIR HOME=/nonexistent USER="$player" LOGNAME="$player" \
            LD_PRELOAD="$outer/protected.so" QUENDREL_TEST_PRELOAD="$outer/protected.so" \
            QUENDREL_TEST_SUDO="$outer/sudo" QUENDREL_TEST_TMPDIR="$outer/tmp" \
        bash "$outer/top/tests/scripts/NonRootTest.sh" --as-player "$@"
    exit $?
fi

# ---- from here on, as the player
[ "$1" = --list ] || shift
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/standins.sh"
player=$(id -un)
[ -z "${QUENDREL_TEST_SUDO:-}" ] || ln -sf "$QUENDREL_TEST_SUDO" "$STANDINS/sudo"
# The stand-in apt-get, noting who ran it, and waiting at gate-apt-install (having made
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
    # The machine's commands, sudo left out (a machine that has it keeps it where the
    # stand-ins cannot hide it), and the stand-ins without theirs.
    local system=$work/system-bin standins=$work/bin-no-sudo d
    mkdir -p "$system"
    for d in $(tr ':' '\n' <<<"$PATH" | tac); do
        [ -d "$d" ] && [ "$d" != "$STANDINS" ] || continue
        find "$d" -maxdepth 1 \( -type f -o -type l \) -perm -u+x -exec ln -sf -t "$system" {} +
    done
    rm -f "$system/sudo"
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
        (cd "$q" && PATH="$standins:$system" SCENE=$SCENE exec bash "$script") \
            < /dev/null > "$work/said" 2>&1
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
