#!/usr/bin/env bash
# Runs a command as root in a throw-away copy of this machine, to see what it writes where it
# must not: the root it sees is an overlay over the machine's own, whose changes go to a
# tmpfs that goes with the command, in mount and process namespaces of its own, so that a
# script that writes through an empty path, or a test that has no temporary folder to be
# had, harms nothing real. There /tmp, /var/tmp and /dev/shm are empty and read-only, /dev
# holds only a few devices, and the command runs in the current folder, with the caller's
# environment but for TMPDIR, which is unset. Once the command has ended, every file,
# folder, link or removal it made outside the checkout is named on a line of its own
# ("sealed: outside the checkout: PATH"), or the one line "sealed: nothing written outside
# the checkout"; the status is the command's.
#
#   bash tools/sealed.sh [--read-only PATH]... COMMAND [ARGUMENT...]
#
# --read-only PATH puts an empty read-only folder over PATH in the copy (a build folder's
# tmp/, say), which not even root can write to. Where the copy cannot be made (not root, no
# namespaces or overlays, a checkout that is not on the root's own file system), it says so
# in one line starting "skipped:" and ends with status 77, as a skipped test does.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
hidden=()
while [ "${1:-}" = --read-only ]; do
    hidden+=("$(realpath -m -- "${2:?tools/sealed.sh: --read-only takes a path}")")
    shift 2
done
if [ $# -eq 0 ]; then
    echo "usage: bash tools/sealed.sh [--read-only PATH]... COMMAND [ARGUMENT...]" >&2
    exit 2
fi
skip() {
    echo "skipped: $*"
    exit 77
}

case ${QUENDREL_SEALED_STAGE:-} in
"")
    [ "$(id -u)" -eq 0 ] || skip "the throw-away copy of the machine takes root"
    # The overlay copies the root's own file system: a checkout on another (a tmpfs, say)
    # would not be in the copy.
    [ "$(stat -c %m -- "$top")" = / ] ||
        skip "the checkout is not on the root's own file system, which the copy is made of"
    QUENDREL_SEALED_STAGE=inside QUENDREL_SEALED_HIDDEN="${hidden[*]:+$(printf '%s\n' "${hidden[@]}")}" \
        exec unshare --mount --pid --fork --mount-proc --kill-child --propagation private \
        bash "$0" "$@"
    skip "this machine gives no mount and process namespaces (unshare)" ;;
inside)
    ;;
*)
    echo "tools/sealed.sh: QUENDREL_SEALED_STAGE=$QUENDREL_SEALED_STAGE is not its own" >&2
    exit 2 ;;
esac

# ---- the namespaces' first process: the copy is made on a tmpfs over /tmp, which the
# namespace alone sees, and goes with the namespace
stage=/tmp
mount -t tmpfs -o mode=700 quendrel-sealed "$stage" || skip "no tmpfs could be mounted"
upper=$stage/upper
root=$stage/root
mkdir "$upper" "$stage/work" "$root"
mount -t overlay quendrel-sealed -o "lowerdir=/,upperdir=$upper,workdir=$stage/work" "$root" ||
    skip "this machine gives no overlay file system"
mount -t proc proc "$root/proc" || skip "no /proc could be mounted in the copy"
mount -t sysfs -o ro sysfs "$root/sys" 2>/dev/null || true
# /dev of its own, on a tmpfs: what the command makes there is the copy's too.
mount -t tmpfs -o mode=755 quendrel-sealed-dev "$root/dev"
for device in null zero full random urandom tty; do
    touch "$root/dev/$device"
    mount --bind "/dev/$device" "$root/dev/$device"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir "$root/dev/shm" "$root/dev/pts"
for folder in /tmp /var/tmp /dev/shm; do
    mount -t tmpfs -o ro,mode=1777 quendrel-sealed-ro "$root$folder"
done
while read -r path; do
    [ -n "$path" ] || continue
    mkdir -p "$root$path"
    mount -t tmpfs -o ro,mode=755 quendrel-sealed-ro "$root$path"
done <<<"${QUENDREL_SEALED_HIDDEN:-}"

chroot "$root" /usr/bin/env -u TMPDIR -u QUENDREL_SEALED_STAGE -u QUENDREL_SEALED_HIDDEN \
    -C "$PWD" "$@"
status=$?

# What the command changed is what the overlay's upper layer holds, and what it made in the
# copy's /dev. A folder of the machine's that is there only as the way to what changed
# below it (the checkout's parents among them) is no change of its own.
outside=0
while IFS= read -r -d '' entry; do
    entry=/${entry#./}
    case $entry in
    "$top" | "$top"/*) continue ;;
    esac
    if [ -d "$upper$entry" ] && [ ! -L "$upper$entry" ] && [ -d "$entry" ]; then
        continue
    fi
    echo "sealed: outside the checkout: $entry"
    outside=$((outside + 1))
done < <(cd "$upper" && find . -mindepth 1 -print0
         cd "$root/dev" && find . -mindepth 1 -maxdepth 1 ! -name null ! -name zero \
             ! -name full ! -name random ! -name urandom ! -name tty ! -name fd ! -name stdin \
             ! -name stdout ! -name stderr ! -name shm ! -name pts -printf './dev/%P\0'
         cd "$root/dev/pts" && find . -mindepth 1 -printf './dev/pts/%P\0')
[ $outside -gt 0 ] || echo "sealed: nothing written outside the checkout"
exit $status
