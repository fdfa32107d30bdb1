# Sourced by the scripts that configure a native build folder (tools/setup.sh for build/
# and build-asan/, fuzz/run.sh for build-fuzz/): a folder configured at another path (the
# checkout was moved) or against SDL headers that have changed or gone since keeps their old
# paths in its cache, which CMake then refuses or builds against; it is configured afresh:
# what CMake made there is removed, its tmp/ is emptied of what no live test uses, and what
# the script keeps there of its own (BUILD_KEEPS) stays. Set PROG (the script's name, for what
# it says) and source tools/lock.sh before sourcing; the scripts run from the checkout's top
# folder.

# The names in the build folder that are the script's own, not CMake's (fuzz/run.sh keeps
# its fuzzers' finds there): set by the script that owns the folder, after sourcing.
BUILD_KEEPS=()

# SDL 1.2's -dev packages, each with the library it is for: where they are not installed,
# tools/setup.sh unpacks their headers into build-sdl/, and CMakeLists.txt looks there.
SDL_DEV=(libsdl1.2-dev:libsdl1.2debian libsdl-image1.2-dev:libsdl-image1.2
         libsdl-mixer1.2-dev:libsdl-mixer1.2)

# The folder's path, absolute.
folder_path() {
    case $1 in
    /*) echo "$1" ;;
    *) echo "$PWD/$1" ;;
    esac
}

# What a build folder is configured against: its own path and where SDL's headers come
# from, build-sdl/ with the packages it holds or the -dev packages installed.
configured_against() {
    if [ -d build-sdl ]; then
        echo "$(folder_path "$1") with build-sdl/ of $(tr '\n' ' ' < build-sdl/unpacked)"
    else
        echo "$(folder_path "$1") with $(dpkg-query -W -f='${Package}=${Version} ' \
                                         "${SDL_DEV[@]%%:*}" 2>/dev/null)"
    fi
}

# Empties the folder but for BUILD_KEEPS when it was configured against anything else,
# saying so.
forget_if_stale() {
    local name kept=()
    if [ -e "$1/CMakeCache.txt" ] &&
       [ "$(cat "$1/configured-against" 2>/dev/null)" != "$(configured_against "$1")" ]; then
        echo "$PROG: ${1#"$PWD"/}/ was configured elsewhere or against other SDL headers:" \
             "configuring it afresh${BUILD_KEEPS[*]:+, keeping its ${BUILD_KEEPS[*]/%//}}" >&2
        for name in "${BUILD_KEEPS[@]}"; do
            kept+=(! -name "$name")
        done
        # tmp/ holds what live tests keep there, whoever started them, and may be a mount
        # point: it is emptied as a run that takes the folder's turn empties it.
        find "$1" -mindepth 1 -maxdepth 1 ! -name tmp "${kept[@]}" -exec rm -rf {} +
        empty_tmp "$1"
    fi
}

# configure DIR [CMAKE ARGUMENT...]: configures the folder (afresh when stale) and notes
# what it was configured against.
configure() {
    local dir=${1:?configure: no build folder given}
    shift
    forget_if_stale "$dir"
    make_tmp "$dir"
    TMPDIR=$(folder_path "$dir")/tmp cmake -S . -B "$dir" "$@" >/dev/null
    configured_against "$dir" > "$dir/configured-against"
}

# compile DIR [CMAKE --build ARGUMENT...]: builds the folder. What the compilers make in a
# temporary folder goes in the folder's own tmp/, as all else of its builds and tests does,
# so that a build killed outright leaves nothing outside the checkout.
compile() {
    local dir=${1:?compile: no build folder given}
    shift
    make_tmp "$dir"
    TMPDIR=$(folder_path "$dir")/tmp cmake --build "$dir" "$@"
}
