#!/usr/bin/env bash
# Runs a command as root in a throw-away copy of this machine, to see what it writes where it
# must not: the root it sees is an overlay over the machine's own, whose changes go to a
# tmpfs that goes with the command, in mount and process namespaces of its own, so that a
# script that writes through an empty path, or a test that has no temporary folder to be
# had, harms nothing real. There /tmp, /var/tmp and /dev/shm are empty and read-only, /dev
# holds only a few devices of its own, /proc shows only the command's processes, with
# /proc/sys read-only, and the command runs in the current folder, with the caller's
# environment but for TMPDIR, which is unset, and no open file but its standard input,
# output and error. Nothing there leads to the machine's root: the copy is the root of the
# command's own mount namespace, the machine's left out of it. Once the command has ended,
# and all it left running with it, every change it made outside the checkout is named on a
# line of its own ("sealed: outside the checkout: PATH"): a file or folder made, changed or
# removed, a folder made again or whose mode, owner or attributes changed, a link replaced,
# a folder in which a name was made or removed that left nothing else to name. Or the one
# line "sealed: nothing written outside the checkout"; the status is the command's.
#
#   bash tools/sealed.sh [--read-only PATH]... COMMAND [ARGUMENT...]
#
# --read-only PATH puts an empty read-only folder over PATH in the copy (a build folder's
# tmp/, say), which not even root can write to. Where the copy cannot be made (not root, no
# namespaces or overlays, any mount of the copy refused, a checkout that is not on the
# root's own file system), it says so in one line starting "skipped:" and ends with status
# 77, as a skipped test does, having run nothing.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd -P)
arguments=("$@")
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

# The namespaces' first process knows itself by what the kernel says: its number is 1, in
# the process namespace made for it, and descriptor 9 holds the mount namespace of the
# caller, which is not its own. Anyone else is a caller, whatever its environment says, and
# makes the namespaces.
caller=$(readlink /proc/self/fd/9 2>/dev/null)
if [ $$ -ne 1 ] || [[ $caller != mnt:* ]] || [ "$caller" = "$(readlink /proc/self/ns/mnt)" ]
then
    [ "$(id -u)" -eq 0 ] || skip "the throw-away copy of the machine takes root"
    # The overlay copies the root's own file system: a checkout on another (a tmpfs, say)
    # would not be in the copy.
    [ "$(stat -c %m -- "$top")" = / ] ||
        skip "the checkout is not on the root's own file system, which the copy is made of"
    command -v pivot_root >/dev/null || skip "no pivot_root here, which makes the copy a root"
    [ -x /usr/bin/python3 ] || skip "no /usr/bin/python3, which lists what the command changed"
    # A refused unshare says so with status 1, which a command's status could be too.
    refused=$(unshare --mount --pid --fork --kill-child --propagation private true 2>&1) ||
        skip "this machine gives no mount and process namespaces (${refused%%$'\n'*})"
    exec unshare --mount --pid --fork --mount-proc --kill-child --propagation private \
        bash "$0" "${arguments[@]}" 9</proc/self/ns/mnt
fi
exec 9<&-

# ---- the namespaces' first process: the copy is made on a tmpfs over /tmp, which the
# namespace alone sees, and goes with the namespace
stage=/tmp
mount -t tmpfs -o mode=700 quendrel-sealed "$stage" || skip "no tmpfs could be mounted"
upper=$stage/upper
lower=$stage/lower
root=$stage/root
mkdir "$upper" "$stage/work" "$root" "$lower" || skip "no folders could be made for the copy"
# The root's own file system without what is mounted on it: what the overlay copies, and
# what its upper layer is held against. The upper layer's top is the copy's root folder.
mount --bind / "$lower" || skip "the root's own file system could not be bound apart"
chmod --reference=/ "$upper" && chown --reference=/ "$upper" && touch -r / "$upper" ||
    skip "the copy's root could not be given the mode, owner and times of the machine's"
# Every change is made in the upper layer itself: no folder renamed by reference to the
# lower one, no file copied up by its attributes alone.
mount -t overlay quendrel-sealed \
    -o "lowerdir=$lower,upperdir=$upper,workdir=$stage/work,redirect_dir=off,metacopy=off,index=off" \
    "$root" || skip "this machine gives no overlay file system"
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys" ||
    skip "no read-only /sys could be mounted in the copy"
# /dev of its own, on a tmpfs, with nodes of its own made as the machine's are, not the
# machine's bound there: what the command makes or changes there is the copy's too.
mount -t tmpfs -o mode=755 quendrel-sealed-dev "$root/dev" || skip "no /dev could be mounted in the copy"
cp -a /dev/null /dev/zero /dev/full /dev/random /dev/urandom /dev/tty "$root/dev" &&
    ln -s /proc/self/fd "$root/dev/fd" &&
    ln -s /proc/self/fd/0 "$root/dev/stdin" &&
    ln -s /proc/self/fd/1 "$root/dev/stdout" &&
    ln -s /proc/self/fd/2 "$root/dev/stderr" &&
    mkdir "$root/dev/shm" "$root/dev/pts" || skip "the copy's /dev could not be made"
for folder in /tmp /var/tmp /dev/shm; do
    mount -t tmpfs -o ro,mode=1777 quendrel-sealed-ro "$root$folder" ||
        skip "no read-only $folder could be mounted in the copy"
done
for path in "${hidden[@]}"; do
    mkdir -p "$root$path" && mount -t tmpfs -o ro,mode=755 quendrel-sealed-ro "$root$path" ||
        skip "no read-only folder could be mounted over $path in the copy"
done

# What the copy lists. In the upper layer, every entry but a folder that is the machine's in
# type, mode, owner and attributes, there only as the way to what changed below it (the
# checkout's parents among them): a whiteout (a removal) or any other file is a change, and
# so is a folder made again (opaque, the lower one's entries hidden) or one the machine has
# not as a folder (a link replaced). A folder copied up keeps the machine's modification
# time, which moves only as a name in it is made or removed: that name is named itself,
# unless it left nothing (a file made and removed), where the folder is, if it moved after
# the command started (the machine's own folder may move meanwhile). And in the copy's own
# folders (/dev and the read-only ones), what is new, gone, or of another type, mode,
# owner, device, link or size from before the command, and a folder whose modification
# time alone moved, as above. A device's times move as it is used, and are not compared.
#   snapshot FOLDER... (prints it) | list UPPER LOWER TOP ROOT STARTED SNAPSHOT FOLDER...
read -r -d '' listing <<'EOF'
import json, os, stat, sys

def attributes(path):
    st = os.lstat(path)
    names = sorted(name for name in os.listxattr(path, follow_symlinks=False)
                   if not name.startswith("trusted.overlay."))
    return [stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid,
            [[name, os.getxattr(path, name, follow_symlinks=False).hex()] for name in names]]

def xattr(path, name):
    try:
        return os.getxattr(path, name, follow_symlinks=False)
    except OSError:
        return None

def parent(path):
    return path.rpartition("/")[0] or "/"

# Names the folder whose modification time moved, where no name in it is named.
def name_emptied(named, folder):
    if not any(parent(path) == folder for path in named if path != "/"):
        named.append(folder)

def upper_changes(upper, lower, top, started, named):
    def moved(path):
        now = os.lstat(upper + path).st_mtime_ns
        return now >= started and now != os.lstat(lower + path).st_mtime_ns
    def walk(entry, fresh):
        for name in sorted(os.listdir(upper + entry)):
            path = entry + "/" + name
            if path == top or path.startswith(top + "/"):
                continue
            here, there = upper + path, lower + path
            if not stat.S_ISDIR(os.lstat(here).st_mode):
                named.append(path)
            elif (fresh or os.path.islink(there) or not os.path.isdir(there)
                  or xattr(here, "trusted.overlay.opaque") == b"y"
                  or xattr(here, "trusted.overlay.redirect") is not None):
                named.append(path)
                walk(path, True)
            elif attributes(here) != attributes(there):
                named.append(path)
                walk(path, False)
            else:
                walk(path, False)
                if moved(path):
                    name_emptied(named, path)
    if attributes(upper) != attributes(lower):
        named.append("/")
    walk("", False)
    if "/" not in named and moved(""):
        name_emptied(named, "/")

def snapshot(folders):
    seen = {}
    for folder in folders:
        for where, folders_in, files in os.walk(folder):
            paths = [os.path.join(where, name) for name in folders_in + files]
            for path in [where] + paths if where == folder else paths:
                st = os.lstat(path)
                seen[path] = [stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), st.st_uid,
                              st.st_gid, st.st_rdev,
                              os.readlink(path) if stat.S_ISLNK(st.st_mode) else "",
                              st.st_size if stat.S_ISREG(st.st_mode) else 0,
                              st.st_mtime_ns if stat.S_ISDIR(st.st_mode) else 0]
    return seen

def snapshot_changes(before, after, root, named):
    folders = []
    for path in sorted(set(before) | set(after)):
        was, now = before.get(path), after.get(path)
        if was is None or now is None or was[:7] != now[:7]:
            named.append(path[len(root):])
        elif was[7] != now[7]:
            folders.append(path[len(root):])
    for folder in folders:
        name_emptied(named, folder)

if sys.argv[1] == "snapshot":
    json.dump(snapshot(sys.argv[2:]), sys.stdout)
else:
    upper, lower, top, root, started, before = sys.argv[2:8]
    named = []
    upper_changes(upper, lower, top, os.lstat(started).st_mtime_ns, named)
    with open(before) as file:
        snapshot_changes(json.load(file), snapshot(sys.argv[8:]), root, named)
    out = sys.stdout.buffer
    for path in named:
        out.write(b"sealed: outside the checkout: " + os.fsencode(path) + b"\n")
    if not named:
        out.write(b"sealed: nothing written outside the checkout\n")
EOF
own=("$root/dev" "$root/tmp" "$root/var/tmp")
/usr/bin/python3 -c "$listing" snapshot "${own[@]}" > "$stage/before" ||
    skip "the copy's own folders could not be read"

# ---- the command's namespaces' first process: the copy is made the root of a mount
# namespace of its own, the machine's taken out of it, and a process namespace made there,
# whose /proc shows what runs in the copy alone. It ends with the command, and the kernel
# ends what the command left running with it, and is through only once all of it has gone.
# It notes on descriptor 8 that the command is to run; it and every other file but the
# standard three are closed first.
enter() {
    local root=$1 folder=$2 fd path
    shift 2
    # umount reads the mounts in /proc.
    mount -t proc -o nosuid,nodev,noexec proc "$root/proc" ||
        skip "no /proc could be mounted in the copy"
    cd "$root" && pivot_root . . && umount -l . && cd / ||
        skip "the copy could not be made the root of its mount namespace (pivot_root)"
    # What would change the machine itself: its settings, its devices' and their drivers'.
    for path in /proc/sys /proc/sysrq-trigger /proc/irq /proc/bus /proc/fs /proc/acpi \
        /proc/scsi; do
        [ -e "$path" ] || continue
        mount --bind -o ro,nosuid,nodev,noexec "$path" "$path" ||
            skip "$path could not be made read-only in the copy"
    done
    cd "$folder" || skip "the current folder, $folder, is not in the copy"
    echo started >&8
    for fd in /proc/self/fd/*; do
        fd=${fd##*/}
        [ "$fd" -le 2 ] || eval "exec $fd>&-"
    done
    env -u TMPDIR -- "$@"
    exit
}
unshare --mount --pid --fork --kill-child --propagation private \
    bash -c "$(declare -f skip enter)"'
    enter "$@"' sealed "$root" "$PWD" "$@" 8> "$stage/started"
status=$?
if [ "$(cat "$stage/started")" != started ]; then
    [ $status -eq 77 ] ||
        echo "skipped: the copy's own namespaces could not be made (status $status)"
    exit 77
fi

/usr/bin/python3 -c "$listing" list "$upper" "$lower" "$top" "$root" "$stage/started" \
    "$stage/before" "${own[@]}" || echo "sealed: the copy could not be listed"
exit $status
