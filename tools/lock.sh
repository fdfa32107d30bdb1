# Sourced by the set-up and test scripts: one run at a time of what shares a checkout's
# build folders. Set PROG (the script's name, for what it says) before sourcing.
#
# take_turn NAME WHAT takes the checkout's lock NAME, a file under build-locks/ locked with
# flock; while another run holds it, it says so, with what that run is (WHAT names the
# work, for the line), and waits. The lock belongs to the open file, so it lasts as long
# as the script and every process it starts that has the file open (its builds, and the
# guards of its steps, which keep it from what a step runs: tools/steps.sh), and goes with
# them when they end in any way, killed too. A script started by one that holds the lock
# (QUENDREL_TURNS names the locks held, each with its checkout) shares it and goes on.
# end_turn NAME lets it go. The scripts run from the checkout's top folder.
#
# flock needs only an open file, so a user who may read a lock may hold it: build-locks/ and
# its files can be opened only by those who may write them (writers_only), and what the
# holder is, which the line of a run that waits names, is kept beside the lock, in
# build-locks/NAME.holder, which no one opens to lock.
#
# take_turn NAME WHAT FOLDER... also empties the tmp/ of each build folder named, where the
# tests, fuzzers and builds that the run starts there make their temporary files (ctest
# and the test binaries put TMPDIR there), so that whatever a run killed outright left in
# them goes with the next run that takes their turn, and nothing of a run is ever outside
# the checkout. What a test that still runs keeps there stays, whoever started it (a ctest
# by hand, a flaky-test hunt): see empty_tmp. A script that shares a turn its
# caller holds empties nothing: the caller did.

take_turn() {
    local name=$1 what=$2 lock="build-locks/$1" fd folder mask opened=0
    case $'\n'"${QUENDREL_TURNS:-}"$'\n' in *$'\n'"$name in $PWD"$'\n'*) return 0 ;; esac
    mask=$(umask)
    umask "$(writers_only_umask)"
    mkdir -p build-locks && exec {fd}>>"$lock" && opened=1
    umask "$mask"
    [ $opened -eq 1 ] || return 1
    writers_only build-locks "$lock"
    if ! flock -n "$fd"; then
        echo "$PROG: another $what is running in this checkout" \
             "($(cat "$lock.holder" 2>/dev/null)); waiting for it to finish" >&2
        flock "$fd"
        echo "$PROG: the other $what has finished; going on" >&2
    fi
    # Whole or not at all, for a run that reads it as it waits.
    umask "$(writers_only_umask)"
    printf '%s, process %s, since %s' "$PROG" "$$" "$(date '+%H:%M:%S')" > "$lock.holder.new"
    umask "$mask"
    mv -f "$lock.holder.new" "$lock.holder"
    eval "QUENDREL_TURN_FD_$name=$fd"
    export QUENDREL_TURNS="${QUENDREL_TURNS:-}"$'\n'"$name in $PWD"
    for folder in "${@:3}"; do
        empty_tmp "$folder"
    done
}

end_turn() {
    local name=$1 var="QUENDREL_TURN_FD_$1"
    [ -n "${!var:-}" ] || return 0
    eval "exec ${!var}>&-"
    unset "$var"
    QUENDREL_TURNS=$(grep -vxF "$name in $PWD" <<<"$QUENDREL_TURNS" || true)
}

# empty_tmp FOLDER: empties FOLDER/tmp/ of all that no live process uses, making it where it
# is missing. Whatever uses the folder (a test process, a scripts' test, a fuzz target) keeps
# its files in a folder of its own there, which it holds with a shared flock for its life,
# having made it while it held a shared flock on tmp/ itself. So, holding tmp/ exclusively
# (and saying so, should a test be making its folder at that moment), a folder that can be
# locked exclusively at once is no one's any more and goes, under that lock; one that is
# held stays as it is; a loose file or link (the run's own builds, which start after this,
# make them) goes. A killed process's lock went with it: nothing here judges by a process
# number what is dead. tmp/ itself stays, which may be a mount point.
empty_tmp() {
    local tmp=${1:?empty_tmp: no build folder given}/tmp fd entry
    make_tmp "$1" && exec {fd}<"$tmp" || return 1
    if ! flock -n -x "$fd"; then
        echo "$PROG: a test is making its folder in $tmp/; waiting for it" >&2
        flock -x "$fd"
    fi
    for entry in "$tmp"/* "$tmp"/.[!.]* "$tmp"/..?*; do
        if [ -d "$entry" ] && [ ! -L "$entry" ]; then
            remove_unless_held "$entry"
        elif [ -e "$entry" ] || [ -L "$entry" ]; then
            rm -f -- "$entry"
        fi
    done
    exec {fd}<&-
}

# make_tmp FOLDER: makes FOLDER where it is missing, and its tmp/ open only to those who may
# write it, as build-locks/ is: flock needs only an open folder, and a reader's shared lock
# would hold off the run that empties it. Made so at once, never open to more for a moment;
# one an older run made is narrowed.
make_tmp() {
    local tmp=${1:?make_tmp: no build folder given}/tmp mask made=0
    mkdir -p "$1" || return 1
    mask=$(umask)
    umask "$(writers_only_umask)"
    mkdir -p "$tmp" && made=1
    umask "$mask"
    [ $made -eq 1 ] || return 1
    writers_only "$tmp"
}

# remove_unless_held FOLDER: removes the folder where no process holds it, under an
# exclusive lock of it taken without waiting; one that cannot be opened (another user's,
# or gone meanwhile) is not this run's to remove.
remove_unless_held() {
    local fd
    { exec {fd}<"${1:?remove_unless_held: no folder given}"; } 2>/dev/null || return 0
    if flock -n -x "$fd"; then
        rm -rf --one-file-system -- "$1" || true
    fi
    exec {fd}<&-
}

# The umask that keeps each class (group, others) that may not write from reading and
# searching too: 022 gives 077, 002 gives 007.
writers_only_umask() {
    local mask=$((8#$(umask)))
    (( ! (mask & 8#020) )) || mask=$((mask | 8#070))
    (( ! (mask & 8#002) )) || mask=$((mask | 8#007))
    printf '%04o\n' "$mask"
}

# writers_only PATH...: takes the read and search bits from each class of each path that has
# not the write bit (755 becomes 700, 775 becomes 770, 1777 stays), for one that an older run
# made. Only its owner or root may change a path's mode; for anyone else it stays as it was.
writers_only() {
    local path mode
    for path in "$@"; do
        mode=$((8#$(stat -c %a -- "$path")))
        (( mode & 8#020 )) || mode=$((mode & ~8#050))
        (( mode & 8#002 )) || mode=$((mode & ~8#005))
        [ "$(printf '%o' "$mode")" = "$(stat -c %a -- "$path")" ] ||
            chmod "$(printf '%o' "$mode")" -- "$path" 2>/dev/null || true
    done
}
