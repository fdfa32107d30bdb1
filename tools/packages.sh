# Sourced by tools/setup.sh and tools/test-arm.sh: installs the Debian packages a script
# needs and the machine lacks, and never changes or removes a package already installed.
# A fresh machine's packages are usually older than those the lists offer, and a new
# package often wants a sibling of its own at its own version (a -dev package and its
# library), which apt would upgrade to fit. Set PROG (the script's name, for what it says)
# before sourcing.

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES_TOOLS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

say() { echo "$PROG: $*" >&2; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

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
    local missing=() p
    for p in "$@"; do
        installed "$p" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    $SUDO apt-get update -qq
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
    # The packages are compared right around the install, so a change that something else
    # on the machine makes meanwhile (apt's daily timers) is not taken for the install's.
    local before said status=0
    before=$(mktemp)
    bash "$PACKAGES_TOOLS/samepackages.sh" record "$before"
    # The machine's own apt may be busy (its daily timers): the install waits its turn.
    said=$(DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-remove \
           -o DPkg::Lock::Timeout=600 "${requests[@]}" 2>&1) || status=$?
    if [ $status -ne 0 ]; then
        say "apt-get install ${requests[*]} failed:"
        grep -E '^(E|W|dpkg):' <<<"$said" >&2 || echo "$said" >&2
    fi
    if ! bash "$PACKAGES_TOOLS/samepackages.sh" compare "$before"; then
        status=1
    fi
    rm -f "$before"
    [ $status -eq 0 ] || return 1
    # A dependency asked for by version only is still one that apt may take away with
    # what needed it.
    for pkg in "${pinned[@]}"; do
        printf '%s\n' "${missing[@]}" | grep -qx "$pkg" || $SUDO apt-mark auto "$pkg" >/dev/null
    done
}
