# Debian packages the project needs; sourced by ./run and ./test.
# Build and run (libchafa-dev only for the terminal picture benchmark, which compares its
# symbol pictures with the front end's own; the programs do not link it):
PC_BUILD_PACKAGES="g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libncurses-dev libpng-dev libgif-dev zlib1g-dev console-setup-linux console-data libgtest-dev libbenchmark-dev nlohmann-json3-dev libchafa-dev"
# Tests only: a virtual X display with key events and a clipboard reader, terminals that show pixels (xterm, mlterm,
# kitty), tmux, clang for the fuzz targets, and what checks the installed tree and builds the
# Debian package (dpkg-shlibdeps, the validators, lintian, the MIME database and gio to ask it).
PC_TEST_PACKAGES="xvfb xdotool xclip x11-utils xterm mlterm kitty tmux clang libclang-rt-14-dev dpkg-dev desktop-file-utils man-db lintian shared-mime-info libglib2.0-bin"

# Installs whichever of the named packages are missing (as root, or through sudo).
pc_install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2 || true
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

# Configures and builds one build folder: pc_build DIR [cmake options...]
pc_build() {
    local dir="$1"; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$PC_TOP" -B "$dir" -G Ninja "$@" >&2 || return 1
    fi
    cmake --build "$dir" -j "$(nproc)" >&2
}
