#!/usr/bin/env bash
# What meshview's turning torus costs in a terminal that shows sixel pictures: CPU seconds per
# second of pcrun and every process below it, in `xterm -ti vt340` on an Xvfb display of its
# own (font "fixed", cells of 6 x 13 pixels).
#
#   bench/terminal/xterm_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 10)
#
# Cases: 120 x 40 cells with PC_SCALE=integer (the 640 x 480 picture at 1:1), 120 x 40 sharp
# (enlarged to 676 x 507), 100 x 40 sharp (made smaller, to 600 x 450).
set -uo pipefail
TOP="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-$TOP/build}" && pwd)"
SPAN="${2:-10}"
BIN="$BUILD/bin"
. "$TOP/bench/process_cpu.sh"

for tool in Xvfb xterm; do
    command -v "$tool" >/dev/null || { echo "xterm_cpu: needs $tool" >&2; exit 2; }
done
[ -x "$BIN/pcrun" ] || { echo "xterm_cpu: no $BIN/pcrun; build first" >&2; exit 2; }

XPID=""
cleanup() { [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null; }
trap cleanup EXIT

start_xvfb $((3100 + $$ % 5000)) 1600x1200x24 || { echo "xterm_cpu: Xvfb did not start" >&2; exit 2; }

# columns | rows | PC_SCALE
CASES=("120|40|integer" "120|40|sharp" "100|40|sharp")
echo "processor: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores"
echo "meshview torus.asc in xterm -ti vt340, CPU seconds per second over ${SPAN} s (xterm itself not counted)"
for c in "${CASES[@]}"; do
    IFS='|' read -r columns rows scale <<<"$c"
    (cd "$BIN" && DISPLAY="$DISPLAY_NAME" PC_SCALE="$scale" exec xterm -ti vt340 -geometry "${columns}x${rows}" \
        -fn fixed -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*maxGraphicSize: 2000x2000' \
        -e "$BIN/pcrun" --display terminal -- "$BIN/meshview" torus.asc) &
    pid=$!
    sleep 3
    printf "%-22s %s\n" "${columns} x ${rows} ${scale}" "$(tree_cpu_share "$pid" "$SPAN" below)"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
done
