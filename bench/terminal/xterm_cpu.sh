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
TICKS=$(getconf CLK_TCK)

for tool in Xvfb xterm; do
    command -v "$tool" >/dev/null || { echo "xterm_cpu: needs $tool" >&2; exit 2; }
done
[ -x "$BIN/pcrun" ] || { echo "xterm_cpu: no $BIN/pcrun; build first" >&2; exit 2; }

XPID=""
cleanup() { [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null; }
trap cleanup EXIT

# utime + stime, in clock ticks, of the processes below `root` (every thread).
tree_ticks() {
    cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$1" '
        { line = $0; sub(/^.*\) /, "", line); split(line, f, " ")
          pid = $1; parent[pid] = f[2]; ticks[pid] = f[12] + f[13] }
        END { total = 0
              for (p in ticks) { q = parent[p]
                  while (q != "" && q != 0 && q != root) q = parent[q]
                  if (q == root) total += ticks[p] }
              print total }'
}

for number in $(seq $((3100 + $$ % 5000)) $((3110 + $$ % 5000))); do
    [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -screen 0 1600x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XPID=$!
    sleep 1
    kill -0 "$XPID" 2>/dev/null && { DISPLAY_NAME=":$number"; break; }
    XPID=""
done
[ -n "$XPID" ] || { echo "xterm_cpu: Xvfb did not start" >&2; exit 2; }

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
    before=$(tree_ticks "$pid"); start=$(date +%s.%N)
    sleep "$SPAN"
    after=$(tree_ticks "$pid"); end=$(date +%s.%N)
    awk -v a="$after" -v b="$before" -v s="$start" -v e="$end" -v hz="$TICKS" -v n="${columns} x ${rows} ${scale}" \
        'BEGIN { printf "%-22s %.3f\n", n, (a - b) / hz / (e - s) }'
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
done
