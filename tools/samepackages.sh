#!/usr/bin/env bash
# Tells whether the machine's packages are as they were:
#
#   bash tools/samepackages.sh record FILE          the installed packages and dpkg's
#                                                   foreign architectures, into FILE
#   bash tools/samepackages.sh compare FILE [NOW]   against FILE: fails with a line for
#                                                   each change
#
# A change is an installed package at another version or gone, a package that is no longer
# fully installed (dpkg stopped half-way through it: half-installed, unpacked,
# half-configured or waiting on triggers), an architecture added or taken away, or an armhf
# package installed. New native packages (the tools a script installs on purpose, with their
# dependencies) are not changes, so long as they are fully installed. NOW, a file that
# record made, stands for the machine as it is now.
set -euo pipefail

record() {
    dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture} ${Version}\n' |
        awk '$1 == "not-installed" || $1 == "config-files" { next }
             { print "package", $2, $3 }
             $1 != "installed" { print "state", $2, $1 }'
    dpkg --print-foreign-architectures | sed 's/^/architecture /'
}

case "${1:-}" in
record)
    record | LC_ALL=C sort > "$2" ;;
compare)
    now=${3:-}
    if [ -z "$now" ]; then
        now=$(mktemp) && [ -n "$now" ] ||
            { echo "tools/samepackages.sh: no file for the packages as they are now" >&2; exit 1; }
        trap 'rm -f "$now"' EXIT
        record | LC_ALL=C sort > "$now"
    fi
    changes=$(awk '
        FNR == NR { before[$1 " " $2] = $3; next }
        { after[$1 " " $2] = $3 }
        END {
            for (k in before) {
                split(k, f, " ")
                if (f[1] == "state") continue
                if (!(k in after)) {
                    if (f[1] == "package") print "removed: " f[2] " " before[k]
                    else print "architecture taken away: " f[2]
                } else if (after[k] != before[k])
                    print "changed: " f[2] " from " before[k] " to " after[k]
            }
            for (k in after) {
                split(k, f, " ")
                if (f[1] == "state") {
                    if (before[k] != after[k])
                        print "not fully installed: " f[2] " (" after[k] ")"
                    continue
                }
                if (k in before) continue
                if (f[1] == "architecture") print "architecture added: " f[2]
                else if (f[2] ~ /:armhf$/) print "armhf package installed: " f[2] " " after[k]
            }
        }' "$2" "$now" | LC_ALL=C sort)
    if [ -n "$changes" ]; then
        echo "tools/samepackages.sh: the machine's packages are not as they were:" >&2
        echo "$changes" >&2
        exit 1
    fi ;;
*)
    echo "usage: tools/samepackages.sh record FILE | compare FILE [NOW]" >&2
    exit 2 ;;
esac
