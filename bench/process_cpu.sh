# What a process tree costs, for the benchmark scripts that measure CPU time; sourced by them.
# Also starts an Xvfb display of the script's own (XPID and DISPLAY_NAME are set).
TICKS=$(getconf CLK_TCK)

# utime + stime, in clock ticks, of the processes in the tree under `root` (every thread);
# with a second argument `below`, root itself is not counted.
tree_ticks() {
    cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$1" -v below="${2:-}" '
        { line = $0; sub(/^.*\) /, "", line); split(line, f, " ")
          pid = $1; parent[pid] = f[2]; ticks[pid] = f[12] + f[13] }
        END { total = 0
              for (p in ticks) { q = below == "" ? p : parent[p]
                  while (q != "" && q != 0 && q != root) q = parent[q]
                  if (q == root) total += ticks[p] }
              print total }'
}

# CPU seconds per second of real time of the tree under `pid` over `span` seconds, printed
# with three decimals; a third argument `below` leaves pid itself out.
tree_cpu_share() {
    local pid="$1" span="$2" below="${3:-}" before after start end
    before=$(tree_ticks "$pid" "$below")
    start=$(date +%s.%N)
    sleep "$span"
    after=$(tree_ticks "$pid" "$below")
    end=$(date +%s.%N)
    awk -v a="$after" -v b="$before" -v s="$start" -v e="$end" -v hz="$TICKS" \
        'BEGIN { printf "%.3f", (a - b) / hz / (e - s) }'
}

# Starts Xvfb on a free display number from `first` on, with a screen of `size` (WxHxD).
start_xvfb() {
    local first="$1" size="$2" number
    for number in $(seq "$first" $((first + 10))); do
        [ -e "/tmp/.X11-unix/X$number" ] && continue
        Xvfb ":$number" -screen 0 "$size" -nolisten tcp -noreset >/dev/null 2>&1 &
        XPID=$!
        sleep 1
        if kill -0 "$XPID" 2>/dev/null; then
            DISPLAY_NAME=":$number"
            return 0
        fi
    done
    XPID=""
    return 1
}
