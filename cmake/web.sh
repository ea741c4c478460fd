# The page's build (sourced by ./run and ./test after packages.sh): the programs compiled by
# Emscripten into build-web/site/, with the glyph tables made by the native build's make_font.
PC_WEB_PACKAGES="emscripten python3"
# The page's tests: headless Chromium through its DevTools protocol, from Python, and the text
# layer's font (DejaVu Sans Mono: every character of the code page at one width).
PC_WEB_TEST_PACKAGES="chromium python3-websocket fonts-dejavu-core"

pc_build_web() {
    pc_install_missing $PC_BUILD_PACKAGES $PC_WEB_PACKAGES || return 1
    # npm fetches the page's GIF encoder; a Node.js from elsewhere brings its own npm.
    command -v npm > /dev/null || pc_install_missing npm || return 1
    if [ ! -f "$PC_TOP/build/build.ninja" ]; then
        cmake -S "$PC_TOP" -B "$PC_TOP/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2 || return 1
    fi
    cmake --build "$PC_TOP/build" -j "$(nproc)" --target make_font >&2 || return 1
    # emcc needs Debian's node modules (acorn) when it optimises.
    export NODE_PATH=/usr/share/nodejs
    if [ ! -f "$PC_TOP/build-web/build.ninja" ]; then
        emcmake cmake -S "$PC_TOP" -B "$PC_TOP/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DPC_NATIVE_BUILD="$PC_TOP/build" >&2 || return 1
    fi
    cmake --build "$PC_TOP/build-web" -j "$(nproc)" >&2
}
