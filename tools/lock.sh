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
# take_turn NAME WHAT FOLDER... also empties the tmp/ of each build folder named, where the
# tests, fuzzers and builds that the run starts there make their temporary files (ctest
# and the test binaries put TMPDIR there): whatever a run killed outright left in them goes
# with the next run that takes their turn, and nothing of a run is ever outside the
# checkout. A script that shares a turn its caller holds empties nothing: the caller did.

take_turn() {
    local name=$1 what=$2 file="build-locks/$1" fd folder
    case $'\n'"${QUENDREL_TURNS:-}"$'\n' in *$'\n'"$name in $PWD"$'\n'*) return 0 ;; esac
    mkdir -p build-locks
    exec {fd}>>"$file"
    if ! flock -n "$fd"; then
        echo "$PROG: another $what is running in this checkout" \
             "($(cat "$file" 2>/dev/null)); waiting for it to finish" >&2
        flock "$fd"
        echo "$PROG: the other $what has finished; going on" >&2
    fi
    printf '%s, process %s, since %s' "$PROG" "$$" "$(date '+%H:%M:%S')" > "$file"
    eval "QUENDREL_TURN_FD_$name=$fd"
    export QUENDREL_TURNS="${QUENDREL_TURNS:-}"$'\n'"$name in $PWD"
    for folder in "${@:3}"; do
        rm -rf --one-file-system -- "${folder:?}/tmp"
        mkdir -p "$folder/tmp"
    done
}

end_turn() {
    local name=$1 var="QUENDREL_TURN_FD_$1"
    [ -n "${!var:-}" ] || return 0
    eval "exec ${!var}>&-"
    unset "$var"
    QUENDREL_TURNS=$(grep -vxF "$name in $PWD" <<<"$QUENDREL_TURNS" || true)
}
