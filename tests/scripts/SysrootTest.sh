#!/usr/bin/env bash
# tools/sysroot.sh on a small root of unpacked packages: /lib, /bin and /sbin end up in /usr
# behind links, and every absolute link, chains of them included, leads to a file within
# the root, never to the machine's own.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tools/sysroot.sh"
. "$top/tests/scripts/check.sh"
test_folder root
# The removal finishes whatever has become of the test's output: were it a pipe whose
# reader has gone, rm would end at the first word it said there.
trap 'trap "" PIPE; rm -rf "$root"' EXIT

m=arm-linux-gnueabihf
mkdir -p "$root/lib/$m" "$root/usr/lib/$m" "$root/bin" "$root/usr/share"
echo loader > "$root/lib/ld-linux-armhf.so.3"
echo libz > "$root/lib/$m/libz.so.1.2.13"
ln -s libz.so.1.2.13 "$root/lib/$m/libz.so.1"
echo sh > "$root/bin/sh"
# A -dev package's link name, as Debian's packages give it: absolute, into /lib.
ln -s "/lib/$m/libz.so.1" "$root/usr/lib/$m/libz.so"
# A chain: an absolute link to another absolute link.
ln -s "/usr/lib/$m/libz.so" "$root/usr/lib/$m/libzchain.so"
# Chains whose end the machine has too, made in both orders, since a folder lists its
# entries in the order they were made or the other way round: whichever link is made
# relative first, neither may lead to the machine's file.
mkdir -p "$root/etc"
echo "root's own" > "$root/etc/passwd"
ln -s /usr/lib/$m/inner1 "$root/usr/lib/$m/outer1"
ln -s /etc/passwd "$root/usr/lib/$m/inner1"
ln -s /etc/passwd "$root/usr/lib/$m/inner2"
ln -s /usr/lib/$m/inner2 "$root/usr/lib/$m/outer2"
# A link to what the root does not hold stays a link to nothing, within the root.
ln -s /usr/share/nothing-here "$root/usr/lib/$m/dangling"

merge_usr "$root"
relative_links "$root"

for d in lib bin sbin; do
    check "/$d is a link to usr/$d" [ "$(readlink "$root/$d")" = "usr/$d" ]
done
check "the loader is under /usr/lib" [ -f "$root/usr/lib/ld-linux-armhf.so.3" ]
check "the loader is found as /lib/ld-linux-armhf.so.3" [ -f "$root/lib/ld-linux-armhf.so.3" ]
check "the shell is under /usr/bin" [ -f "$root/usr/bin/sh" ]
check "no absolute link is left" [ -z "$(find "$root" -type l -lname '/*')" ]
for link in libz.so libzchain.so libz.so.1; do
    resolved=$(readlink -f "$root/usr/lib/$m/$link")
    check "$link leads into the root" [ "$resolved" = "$(readlink -f "$root")/usr/lib/$m/libz.so.1.2.13" ]
done
for link in outer1 outer2; do
    check "$link leads to the root's file" \
        [ "$(readlink -f "$root/usr/lib/$m/$link")" = "$(readlink -f "$root")/etc/passwd" ]
done
check "a link to nothing stays within the root" \
    [ "$(readlink -m "$root/usr/lib/$m/dangling")" = "$(readlink -f "$root")/usr/share/nothing-here" ]
# Made again over a merged root (a package unpacked later), nothing is lost.
merge_usr "$root"
check "a second merge keeps the files" [ -f "$root/usr/lib/$m/libz.so.1.2.13" ]

checks_end
