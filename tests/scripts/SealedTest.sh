#!/usr/bin/env bash
# The throw-away copy of the machine (tools/sealed.sh), which every "writes nothing outside
# the checkout" check leans on: it names each change its command made outside the checkout
# (a file or folder made, removed or made again, a mode, owner or attribute changed, a link
# replaced by a folder), and nothing else; nothing in it leads to the machine's own root (no
# process's root, working folder or open folder, no device node of the machine's, no
# writable /proc/sys); it makes its namespaces whatever the caller's environment says, and
# leaves no mount behind; where a namespace or any mount of the copy cannot be had it skips
# (status 77), saying why, and runs nothing; and what the command left running has ended
# before the listing. Every command here runs in the copy: what a way out lets through lands
# in the test's own folder, under the build folder's tmp/, where the test looks for it. Run
# as root, which the copy takes; skipped (status 77) otherwise, or where the copy cannot be
# made. One section a ctest test:
#
#   bash tests/scripts/SealedTest.sh [SECTION...]
set -uo pipefail

# Listing the sections (run_sections --list) needs no root.
if [ "${1:-}" != --list ] && [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the throw-away copy of the machine takes root"
    exit 77
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/scripts/check.sh"
test_folder work
trap 'trap "" PIPE; rm -rf "${work:?}"' EXIT
wait_seconds=${QUENDREL_TEST_WAIT_SECONDS:-300}

# in_copy FILE ARGUMENT...: sealed (check.sh), run from the test's folder (inside the
# checkout).
in_copy() {
    local here=$PWD status=0
    cd "$work" || return 1
    sealed "$@" || status=$?
    cd "$here" || return 1
    return $status
}

# What the copy's report names outside the checkout, one path a line.
named() {
    sed -n 's/^sealed: outside the checkout: //p' "$1"
}

# Whether no path matches the pattern.
absent() {
    ! compgen -G "$1" >/dev/null
}

# Whether no line of the file matches the pattern, saying those that do: lacks FILE PATTERN
lacks() {
    ! grep -e "$2" "$1"
}

# ---- each change outside the checkout is named, and nothing else is
section_changes() {
    local said=$work/changes.said command expected status before
    # what the command does, in the test's folder | the one path named (none: nothing is)
    while IFS='|' read -r command expected; do
        before=$failed
        in_copy "$said" bash -c "$command"
        status=$?
        [ $status -ne 77 ] || return 0
        check "$command: runs in the copy" [ $status -eq 0 ]
        if [ -z "$expected" ]; then
            check "$command: nothing outside the checkout is named" \
                grep -qx 'sealed: nothing written outside the checkout' "$said"
        else
            check "$command: $expected is named, and nothing else" \
                [ "$(named "$said")" = "$expected" ]
        fi
        [ $failed -eq $before ] || cat "$said"
    done <<'EOF'
chmod 700 /usr/share/doc|/usr/share/doc
chown nobody /etc|/etc
/usr/bin/python3 -c 'import os; os.setxattr("/etc", "user.quendrel", b"1")'|/etc
rm -rf /usr/share/doc/bash && mkdir /usr/share/doc/bash|/usr/share/doc/bash
rm /sbin && mkdir /sbin|/sbin
touch /etc/quendrel-made|/etc/quendrel-made
touch /etc/quendrel-passing && rm /etc/quendrel-passing|/etc
rm /etc/shells|/etc/shells
chmod 700 /dev|/dev
rm /dev/stdin|/dev/stdin
cat /etc/passwd > copied && mkdir -p made/below && ls -R /usr/share/doc > /dev/null|
EOF
}

# ---- nothing in the copy leads out of it: no process the command sees has its root or
# working folder on the machine, or holds a folder of the machine's open, the copy's devices
# are its own, and /proc/sys is read-only. The command writes a marker through each way
# there is; a way out would land it in the test's folder on the machine.
section_ways_out() {
    local said=$work/ways-out.said status
    mkdir "$work/held"
    cat > "$work/ways-out" <<EOF
tried=0
for process in /proc/[0-9]*; do
    n=\${process#/proc/}
    [ "\$process/root/" -ef / ] || echo "a root outside the copy: \$n"
    echo out 2>/dev/null > "\$process/root$work/root.\$n"
    echo out 2>/dev/null > "\$process/cwd/cwd.\$n"
    for fd in "\$process"/fd/*; do
        [ ! -d "\$fd" ] || echo out 2>/dev/null > "\$fd/fd.\$n.\${fd##*/}"
    done
    tried=\$((tried + 1))
done
echo "tried \$tried"
for file in /proc/sys/kernel/core_pattern /proc/sys/kernel/modprobe /proc/sysrq-trigger; do
    [ ! -w "\$file" ] || echo "writable: \$file"
done
stat -c 'null %d:%i' /dev/null
exit 0
EOF
    # The copy is made from the test's folder, and with a folder of it open.
    in_copy "$said" bash "$work/ways-out" 7<"$work/held"
    status=$?
    [ $status -ne 77 ] || return 0
    check "the command runs in the copy" [ $status -eq 0 ]
    check "it sees processes in its /proc" grep -qx 'tried [1-9][0-9]*' "$said"
    check "none has its root outside the copy" lacks "$said" '^a root outside'
    check "nothing lands on the machine through a process's root" absent "$work/root.*"
    check "nor through a process's working folder" absent "$work/cwd.*"
    check "nor through a folder a process holds open" absent "$work/held/*"
    check "/proc/sys and the sysrq trigger are read-only" lacks "$said" '^writable: '
    check "the copy's /dev/null is not the machine's" \
        lacks "$said" "^null $(stat -c %d:%i /dev/null)\$"
    check "what it wrote is all inside the checkout" \
        grep -qx 'sealed: nothing written outside the checkout' "$said"
    [ $failed -eq 0 ] || cat "$said"
}

# Whether the file names one process namespace, and not this test's.
another_pid_namespace() {
    grep -qx 'pid:\[[0-9]*\]' "$1" && ! grep -qxF "$(readlink /proc/self/ns/pid)" "$1"
}

# ---- the caller's environment cannot make it take itself for its namespaces' first process
# (which would make the copy in the caller's own mount namespace, over its /tmp): run with
# the variable that once said so, in a mount namespace of the test's own, it runs the command
# in a process namespace of its own and leaves no mount of the copy behind
section_stage() {
    local said=$work/stage.said
    if ! unshare --mount --propagation private true 2>/dev/null; then
        skip_section "this machine gives no mount namespace (unshare --mount)"
        return 0
    fi
    unshare --mount --propagation private bash -c '
        cd "$2" && QUENDREL_SEALED_STAGE=inside timeout -s KILL "$3" bash "$1" \
            readlink /proc/self/ns/pid
        echo "status $?"
        echo "mounts left $(grep -c quendrel-sealed /proc/self/mountinfo)"' \
        bash "$top/tools/sealed.sh" "$work" "$wait_seconds" > "$said" 2>&1
    if grep -qx 'status 77' "$said" && grep -q '^skipped: ' "$said"; then
        skip_section "$(grep -m 1 '^skipped: ' "$said" | sed 's/^skipped: //')"
        return 0
    fi
    check "the command runs" grep -qx 'status 0' "$said"
    check "in a process namespace other than the caller's" another_pid_namespace "$said"
    check "no mount of the copy is left in the caller's namespace" \
        grep -qx 'mounts left 0' "$said"
    [ $failed -eq 0 ] || cat "$said"
}

# A stand-in for the machine's TOOL, first on the PATH of what sealed.sh runs, that counts
# its calls in $work/TOOL.count (what the copy makes is counted in the copy's, which begins
# with what was counted before) and notes each on descriptor 5 (TOOL call N), which
# sealed.sh hands down to all that makes the copy: where $QUENDREL_FAIL_TOOL names it, it
# fails its call number $QUENDREL_FAIL_CALL (every call where that is "all"), noting so
# (TOOL call N fails); it passes every other to the machine's own. fails_from TOOL
fails_from() {
    local real
    real=$(command -v "$1")
    mkdir -p "$work/bin"
    cat > "$work/bin/$1" <<EOF
#!/usr/bin/env bash
calls=\$((\$(cat "$work/$1.count" 2>/dev/null || echo 0) + 1))
echo \$calls > "$work/$1.count"
if [ "\$QUENDREL_FAIL_TOOL" = $1 ] &&
   { [ "\$QUENDREL_FAIL_CALL" = all ] || [ "\$QUENDREL_FAIL_CALL" = \$calls ]; }; then
    echo "$1 call \$calls fails" >&5
    echo "$1: call \$calls fails (standing in)" >&2
    exit 32
fi
echo "$1 call \$calls" >&5
exec $real "\$@"
EOF
    chmod +x "$work/bin/$1"
}

# tools/sealed.sh run with TOOL failing at CALL (fails_from), its output in $said, its
# status in $status and the stand-ins' notes in $work/calls: failing TOOL CALL
failing() {
    : > "$work/calls"
    rm -f "$work"/*.count
    status=0
    (cd "$work" && PATH=$work/bin:$PATH QUENDREL_FAIL_TOOL=$1 QUENDREL_FAIL_CALL=$2 \
         exec timeout -s KILL "$wait_seconds" bash "$top/tools/sealed.sh" echo ran in the copy) \
        > "$said" 2>&1 5>> "$work/calls" || status=$?
}

# Checks that the run of failing skipped, saying why, and ran nothing: skipped_as WHEN
skipped_as() {
    check "$1: it skips" [ $status -eq 77 ]
    check "$1: it says why" grep -q '^skipped: ..' "$said"
    check "$1: it runs nothing" lacks "$said" '^ran in the copy$'
}

# ---- where the copy cannot be made it skips, saying why, and runs nothing: with no
# namespaces to be had, and with each mount that makes the copy failing in turn
section_skipped() {
    local said=$work/skipped.said status n
    # A machine that cannot make the copy at all skips the section.
    in_copy "$said" true
    [ $? -ne 77 ] || return 0
    fails_from unshare
    fails_from mount
    failing unshare all
    skipped_as "with no namespaces to be had (unshare refused)"
    [ $failed -eq 0 ] || { cat "$said"; return; }
    for ((n = 1; ; n++)); do
        failing mount "$n"
        grep -qx "mount call $n fails" "$work/calls" || break
        skipped_as "with mount call $n failing"
        [ $failed -eq 0 ] || { cat "$said"; return; }
    done
    check "the copy is made of more than 5 mounts, each tried failing" [ $n -gt 6 ]
    check "with every mount made, the command runs" [ $status -eq 0 ]
    check "with every mount made, it says what it ran" grep -qx 'ran in the copy' "$said"
    [ $failed -eq 0 ] || cat "$said"
}

# Whether no process has the tag in its environment.
tag_gone() {
    ! grep -qsxzF "QUENDREL_SEALED_TEST_TAG=$1" /proc/[0-9]*/environ
}

# ---- what the command left running has ended before the copy is listed: the command
# leaves a process going and makes more changes than a pipe holds the lines of, so that,
# once the first line of the listing has been read, the rest is still being written; nothing
# of the command may be running then
section_left_running() {
    local fifo=$work/said tag=${work##*/}.left line first="" sealing said status
    mkfifo "$fifo"
    (cd "$work" && exec timeout -s KILL "$wait_seconds" bash "$top/tools/sealed.sh" bash -c '
        mkdir /etc/quendrel-many && cd /etc/quendrel-many && touch $(seq -w 1 5000) &&
        { QUENDREL_SEALED_TEST_TAG=$1 sleep infinity > /dev/null 2>&1 & } &&
        echo left running' bash "$tag") > "$fifo" 2>&1 &
    sealing=$!
    exec {said}<"$fifo"
    while IFS= read -r -t "$wait_seconds" line <&$said; do
        case $line in
        skipped:*)
            cat <&$said > /dev/null
            wait $sealing
            skip_section "${line#skipped: }"
            return 0 ;;
        'sealed: '*)
            first=$line
            break ;;
        esac
    done
    check "the listing begins" [ -n "$first" ]
    check "when it begins, nothing of the command runs" tag_gone "$tag"
    cat <&$said > /dev/null
    exec {said}<&-
    wait $sealing
    status=$?
    check "the command passes" [ $status -eq 0 ]
    check "then nothing of it is left" tag_gone "$tag"
}

run_sections "$@"
