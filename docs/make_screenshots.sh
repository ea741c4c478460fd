#!/usr/bin/env bash
# Makes the README's screenshots and recordings with pcrun from a build (default: build/).
#   docs/make_screenshots.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$top/build}" && pwd)/bin"
out="$top/docs"
cd "$bin"
shoot() {  # shoot NAME KEYS PROGRAM [ARGS...]
    local name="$1" keys="$2"; shift 2
    ./pcrun --display none --keys "$keys" -- "$@" > /dev/null
    echo "wrote docs/$name.png"
}
record() {  # record NAME KEYS PROGRAM [ARGS...]
    local name="$1" keys="$2"; shift 2
    ./pcrun --display none --record "$out/$name.gif" --keys "$keys" -- "$@" > /dev/null
    echo "wrote docs/$name.gif"
}
shoot kalderon-help   "shot:$out/kalderon-help.png Esc" ./kalderon
shoot kalderon-vga    "F4 PgUp PgUp PgUp Left Left Up shot:$out/kalderon-vga.png Esc" ./kalderon
shoot kalderon-zoom   "F4 Tab shot:$out/kalderon-zoom.png Esc" ./kalderon -0.7487 -0.7467 0.0997 0.1012
shoot meshview-torus  "frame:41 shot:$out/meshview-torus.png frame:1 Space" ./meshview torus.asc
shoot lektor-info     "Enter shot:$out/lektor-info.png Esc Esc" ./lektor text01.tp
shoot tutormenu       "Down Down shot:$out/tutormenu.png Esc" ./tutormenu
# Two seconds of the turning torus (120 retrace starts), and a zoom: the box made smaller and
# moved, the view inside it drawn, twice.
record meshview-turning "frame:120 Space" ./meshview torus.asc
record kalderon-zooming "F4 PgUp PgUp PgUp PgUp C-Left Enter PgUp PgUp PgUp PgUp C-Left Enter Esc" \
    ./kalderon -0.7487 -0.7467 0.0997 0.1012
# The page in headless Chromium, made by the page's test when the page has been built
# (./run web --no-serve).
if [ -f "$top/build-web/site/index.html" ]; then
    PC_PAGE_SCREENSHOT="$out/page.png" /usr/bin/python3 "$top/tests/web/page_test.py" \
        "$top/build-web/site" "$bin" PageTest.test_page_screenshot
    echo "wrote docs/page.png"
fi
