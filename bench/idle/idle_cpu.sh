#!/usr/bin/env bash
# What waiting costs: CPU seconds per second of each program while it shows an idle screen,
# and of meshview's animation, in the terminal (inside tmux) and in the window (on Xvfb).
#
#   bench/idle/idle_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 5)
#
# Each case starts the program through pcrun, waits until the screen has settled, then reads
# utime + stime of pcrun and every process below it from /proc/PID/stat over SECONDS seconds.
# The figure is CPU seconds per second of real time (1.00 = one core kept busy).
set -uo pipefail
TOP="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-$TOP/build}" && pwd)"
SPAN="${2:-5}"
BIN="$BUILD/bin"
. "$TOP/bench/process_cpu.sh"

for tool in tmux Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "idle_cpu: needs $tool" >&2; exit 2; }
done
[ -x "$BIN/pcrun" ] || { echo "idle_cpu: no $BIN/pcrun; build first" >&2; exit 2; }

WORK="$(mktemp -d)"
SOCKET="idle-cpu-$$"
XPID=""
cleanup() {
    tmux -L "$SOCKET" kill-server 2>/dev/null
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# name | program and arguments | keys sent once it is up (xdotool / tmux names) | settle seconds
CASES=(
    "kalderon help|kalderon||2"
    "kalderon picture (F4, finished)|kalderon|F4|6"
    "tutormenu menu|tutormenu||2"
    "lektor page|lektor text01.tp||2"
    "meshview prompt|meshview||2"
    "meshview torus animation|meshview torus.asc||2"
)

terminal_case() {
    local program="$1" key="$2" settle="$3" pid
    tmux -L "$SOCKET" kill-server 2>/dev/null
    tmux -L "$SOCKET" new-session -d -x 100 -y 40 -c "$BIN" \
        "exec $BIN/pcrun --display terminal -- $BIN/$program"
    sleep 1
    pid=$(tmux -L "$SOCKET" display-message -p '#{pane_pid}')
    [ -n "$key" ] && tmux -L "$SOCKET" send-keys "$key"
    sleep "$settle"
    tree_cpu_share "$pid" "$SPAN"
    tmux -L "$SOCKET" kill-server 2>/dev/null
}

window_case() {
    local program="$1" key="$2" settle="$3" pid id
    (cd "$BIN" && DISPLAY="$DISPLAY_NAME" exec $BIN/pcrun --display window -- $BIN/$program \
        >"$WORK/out" 2>"$WORK/err") &
    pid=$!
    sleep 2
    if [ -n "$key" ]; then
        id=$(DISPLAY="$DISPLAY_NAME" xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        DISPLAY="$DISPLAY_NAME" xdotool windowfocus "$id" key "$key" 2>/dev/null
    fi
    sleep "$settle"
    tree_cpu_share "$pid" "$SPAN"
    kill -- "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores"
echo "CPU seconds per second over ${SPAN} s"
printf '%-36s %10s %10s\n' "case" "terminal" "window"
start_xvfb $((3000 + $$ % 5000)) 2048x1600x24 || { echo "idle_cpu: Xvfb did not start" >&2; exit 2; }
for c in "${CASES[@]}"; do
    IFS='|' read -r name program key settle <<<"$c"
    term=$(terminal_case "$program" "$key" "$settle")
    win=$(window_case "$program" "$key" "$settle")
    printf '%-36s %10s %10s\n' "$name" "$term" "$win"
done
