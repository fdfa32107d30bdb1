# Sourced by tools/setup.sh, tools/test-arm.sh and tools/test.sh: installs the Debian
# packages a script needs and the machine lacks, and never changes or removes a package
# already installed. A fresh machine's packages are usually older than those the lists
# offer, and a new package often wants a sibling of its own at its own version (a -dev
# package and its library), which apt would upgrade to fit. Set PROG (the script's name, for
# what it says) before sourcing.

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES_TOOLS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# What the scripts install where the machine lacks it: what building and running the game
# needs (tools/setup.sh --game, for tools/play.sh); what the tests, the benchmarks, the fuzz
# targets, the headless runs and the asset generator need besides (tools/setup.sh; procps
# gives the scripts' tests pgrep, which a minimal system lacks); and the ARM step's native
# tools (tools/test-arm.sh).
SDL_LIBS=(libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2)
GAME_PACKAGES=(build-essential cmake pkg-config "${SDL_LIBS[@]}" libxml2-dev)
TEST_PACKAGES=(libxml2-utils libgtest-dev googletest libbenchmark-dev imagemagick xvfb
               xdotool vorbis-tools clang libclang-rt-14-dev valgrind python3-pil
               fonts-dejavu-core procps)
ARM_PACKAGES=(cmake pkg-config g++-arm-linux-gnueabihf qemu-user libxml2-utils vorbis-tools
              imagemagick)

say() { echo "$PROG: $*" >&2; }

# The folder of an install's records of the packages, which what apt runs as root writes:
# root's, made, read and removed through sudo, when the install is done and, through
# packages_clean_up in the script's EXIT trap, when the script is interrupted. In a sticky
# folder such as /tmp, Debian's kernel refuses even root an O_CREAT open of a file that
# another user owns (fs.protected_regular), so no file of the user's would do.
PACKAGES_RECORDS=""
packages_clean_up() {
    [ -z "$PACKAGES_RECORDS" ] || $SUDO rm -rf "$PACKAGES_RECORDS"
    PACKAGES_RECORDS=""
}

# How long a step waits for another apt (the machine's daily timers, say) to let go of the
# lock it needs. QUENDREL_APT_WAIT_SECONDS, a number of seconds, shortens it, for the
# scripts' own tests; anything else is said and not taken.
APT_WAIT_SECONDS=600
case ${QUENDREL_APT_WAIT_SECONDS:-} in
'') ;;
*[!0-9]*)
    say "QUENDREL_APT_WAIT_SECONDS is not a number of seconds" \
        "('$QUENDREL_APT_WAIT_SECONDS'): waiting up to $APT_WAIT_SECONDS s for apt's locks" ;;
*) APT_WAIT_SECONDS=$((10#$QUENDREL_APT_WAIT_SECONDS)) ;;
esac

# Runs the apt command as root, what it said in APT_SAID (WHAT names it for what is said):
# apt_in_turn WHAT COMMAND... While another apt (the machine's daily timers, say) holds a
# lock the command needs, which apt-get refuses at once, it says so in one line and tries
# again, up to APT_WAIT_SECONDS; then it fails. apt speaks English here, whatever the user's
# language, so that its refusal is known by its words.
apt_in_turn() {
    local what=$1 status until=$((SECONDS + APT_WAIT_SECONDS)) waited=0
    shift
    while :; do
        status=0
        APT_SAID=$($SUDO env -u LANGUAGE LC_ALL=C "$@" 2>&1) || status=$?
        if [ $status -eq 0 ] || ! grep -q '^E: Could not get lock' <<<"$APT_SAID" ||
           [ $SECONDS -ge $until ]; then
            break
        fi
        if [ $waited -eq 0 ]; then
            say "another apt holds a lock that $what needs" \
                "($(sed -n 's/^E: Could not get lock \([^ ]*\)\. It is held by \(.*\)$/\1, \2/p' \
                    <<<"$APT_SAID" | head -n 1)); waiting for it to finish, up to" \
                "$APT_WAIT_SECONDS s"
            waited=1
        fi
        sleep 1
    done
    [ $status -ne 0 ] || [ $waited -eq 0 ] || say "the other apt has finished; going on"
    return $status
}

# The package lists fetched anew, in turn with another apt.
refresh_lists() {
    local status=0
    apt_in_turn "apt-get update" apt-get update -qq || status=$?
    [ -z "$APT_SAID" ] || echo "$APT_SAID" >&2
    return $status
}

# A command line word for sh, quoted whatever it holds.
quoted() {
    printf "'%s'" "${1//\'/\'\\\'\'}"
}
# Those of the named packages that are not installed, one a line. One dpkg-query for them
# all: each reads dpkg's whole database, a tenth of a second of a busy machine's processor.
missing_packages() {
    local have p
    have=$'\n'$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null |
                sed -n 's/ [a-z]* ok installed$//p')$'\n' || true
    for p in "$@"; do
        [[ $have == *$'\n'"$p"$'\n'* ]] || echo "$p"
    done
}

# Whether the package lists offer the package at that version.
offered() {
    apt-cache madison "$1" | awk -F'|' -v v="$2" '{ gsub(/ /, "", $2) } $2 == v { f = 1 }
                                                   END { exit !f }'
}

# The plan's lines that upgrade, downgrade or remove an installed package.
changes_of() { grep -E '^(Inst [^ ]+ \[|Remv )' <<<"$1" || true; }

# Installs those of the named packages that are missing. Where the plan would upgrade an
# installed package, each new package of the plan that comes at the upgrade's version
# (a sibling from the same source) is asked for at the installed one instead, when the
# lists still offer it; a plan that changes or removes an installed package even so is
# not carried out: the script says what would change and stops, having installed nothing.
# The install fails, naming each, should it change an installed package or leave one not
# fully installed after all (tools/samepackages.sh).
install_missing() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -gt 0 ] || return 0
    refresh_lists || return 1
    local requests=("${missing[@]}") pinned=() plan changes round again name old new pkg ver i
    for round in 1 2 3 4 5 6 7 8; do
        if ! plan=$(apt-get -s install "${requests[@]}" 2>&1); then
            say "apt finds no way to install ${missing[*]} as the machine stands:"
            grep '^E:' <<<"$plan" >&2 || true
            return 1
        fi
        changes=$(changes_of "$plan")
        [ -n "$changes" ] || break
        again=0
        while read -r name old new; do
            while read -r pkg ver; do
                [ "$ver" = "$new" ] && offered "$pkg" "$old" || continue
                for i in "${!requests[@]}"; do
                    [ "${requests[$i]%%=*}" = "$pkg" ] && unset "requests[$i]"
                done
                requests+=("$pkg=$old")
                pinned+=("$pkg")
                again=1
            done < <(sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p' <<<"$plan")
        done < <(sed -n 's/^Inst \([^ ]*\) \[\([^]]*\)\] (\([^ ]*\) .*/\1 \2 \3/p' <<<"$plan")
        [ $again -eq 1 ] || break
    done
    if [ -n "$changes" ]; then
        say "installing ${missing[*]} would change or remove these installed packages:"
        echo "$changes" >&2
        say "nothing was installed; the machine's packages are as they were"
        return 1
    fi
    # The machine's own apt may be busy (its daily timers): the install waits its turn for
    # apt's and dpkg's locks. The packages are recorded once it holds them, right before dpkg
    # runs, and again right after, by the commands apt runs there (DPkg::Pre-Invoke and
    # Post-Invoke), so that what something else on the machine changes meanwhile is not taken
    # for the install's. Should dpkg never run, the install changed nothing; should it stop
    # before the second record, the machine as it is now stands for after.
    local before after record said status=0 compare
    if ! PACKAGES_RECORDS=$($SUDO mktemp -d --tmpdir quendrel-records.XXXXXX) ||
       [ -z "$PACKAGES_RECORDS" ]; then
        PACKAGES_RECORDS=""
        say "no folder for the install's records could be made in ${TMPDIR:-/tmp}:" \
            "nothing was installed"
        return 1
    fi
    before=$PACKAGES_RECORDS/before
    after=$PACKAGES_RECORDS/after
    record="bash $(quoted "$PACKAGES_TOOLS/samepackages.sh") record"
    compare=($SUDO bash "$PACKAGES_TOOLS/samepackages.sh" compare "$before")
    apt_in_turn "apt-get install" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-remove \
        -o "DPkg::Pre-Invoke::=test -s $(quoted "$before") || $record $(quoted "$before")" \
        -o "DPkg::Post-Invoke::=$record $(quoted "$after")" "${requests[@]}" || status=$?
    said=$APT_SAID
    if [ $status -ne 0 ]; then
        say "apt-get install ${requests[*]} failed:"
        grep -E '^(E|W|dpkg):' <<<"$said" >&2 || echo "$said" >&2
    fi
    if $SUDO test -s "$before"; then
        ! $SUDO test -s "$after" || compare+=("$after")
        "${compare[@]}" || status=1
    fi
    packages_clean_up
    [ $status -eq 0 ] || return 1
    # A dependency asked for by version only is still one that apt may take away with
    # what needed it.
    for pkg in "${pinned[@]}"; do
        printf '%s\n' "${missing[@]}" | grep -qx "$pkg" || $SUDO apt-mark auto "$pkg" >/dev/null
    done
}

# Whether the packages named that the machine lacks can be installed: by root, or through
# sudo. A user who is not root and has no sudo is told in one line what to run instead, and
# the script stops (status 1) before it does anything else; where nothing is missing, it
# goes on without sudo. Each script calls this first, with every package it would install.
can_install() {
    [ -n "$SUDO" ] && ! command -v sudo >/dev/null || return 0
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -gt 0 ] || return 0
    say "${missing[*]} must be installed first, which takes root, and sudo is not" \
        "installed: run \"apt-get update && apt-get install ${missing[*]}\" as root (or" \
        "install sudo), then run this again"
    return 1
}
