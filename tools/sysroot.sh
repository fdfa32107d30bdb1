# Sourced by tools/test-arm.sh: what turns a folder of unpacked Debian packages into a root
# that a compiler, pkg-config and qemu-arm can use in place of the system's own.

# Debian 12 keeps /lib, /bin and /sbin in /usr behind links: the loader is asked for as
# /lib/ld-linux-armhf.so.3, and the linker scripts name libraries under /lib. Done after
# every package is unpacked, since unpacking a folder over such a link replaces it.
merge_usr() {
    local root=${1:?merge_usr: no root given} d
    for d in lib bin sbin; do
        [ ! -L "$root/$d" ] || continue
        mkdir -p "$root/usr/$d"
        if [ -d "$root/$d" ]; then
            cp -a "$root/$d/." "$root/usr/$d/"
            rm -rf "${root:?}/$d"
        fi
        ln -s "usr/$d" "$root/$d"
    done
}

# An absolute link would lead out of the sysroot into the machine's own files; each is
# made relative, within the sysroot (realpath -s: resolving the chain would go through the
# machine's files too).
relative_links() {
    local root=${1:?relative_links: no root given} link target dir
    while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        dir=$(dirname "$link")
        ln -sfn "$(realpath -s -m --relative-to="$dir" "$root$target")" "$link"
    done < <(find "$root" -type l -lname '/*' -print0)
}

# apt's options for an armhf system of its own in DIR, into PRIVATE_APT: told that the
# machine is armhf and has nothing installed, with its state, lists, cache and logs in DIR
# (the machine's own /var/log/apt is not the private apt's to write, its planner's log
# among them). The
# machine's sources.list and apt.conf.d still count, so its mirror and proxy settings hold;
# the hooks they give the machine's own updates and installs (refreshing its software
# catalogues, say) are not run for this one: DIR/apt.conf, read after them, clears them.
private_apt_options() {
    local dir=${1:?private_apt_options: no folder given} hook
    for hook in APT::Update::Pre-Invoke APT::Update::Post-Invoke \
                APT::Update::Post-Invoke-Success DPkg::Pre-Invoke DPkg::Post-Invoke \
                DPkg::Pre-Install-Pkgs DPkg::Post-Install-Pkgs; do
        echo "#clear $hook;"
    done > "$dir/apt.conf"
    PRIVATE_APT=(-c "$dir/apt.conf" -o APT::Architecture=armhf -o APT::Architectures::=armhf
                 -o Dir::State="$dir/state" -o Dir::State::Lists="$dir/lists"
                 -o Dir::State::status="$dir/status" -o Dir::Cache="$dir/cache"
                 -o Dir::Cache::pkgcache="$dir/cache/pkgcache.bin"
                 -o Dir::Cache::srcpkgcache="$dir/cache/srcpkgcache.bin"
                 -o Dir::Cache::archives="$dir/cache/archives" -o Dir::Log="$dir/log"
                 -o APT::Sandbox::User=root)
}
