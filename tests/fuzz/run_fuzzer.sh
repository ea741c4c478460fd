#!/bin/sh
# One repeatable fuzz run: run_fuzzer.sh FUZZER WORK SEED RUNS SEEDS...
#
# The run starts from the seed inputs of the repository alone (files, or folders of files,
# copied into WORK/seeds) and from the fixed random seed SEED (PC_FUZZ_SEED overrides it), and
# keeps what it finds in WORK/found, emptied first: the same SEED and seeds make the same run.
# Address space layout randomisation is turned off for the run where the system allows it:
# libFuzzer learns from the values its target compares, addresses among them. A failing input
# is left in WORK/ and the way to repeat it is printed.
set -u
fuzzer="$1" work="$2" seed="${PC_FUZZ_SEED:-$3}" runs="${PC_FUZZ_RUNS:-$4}"
shift 4
rm -rf "$work"
mkdir -p "$work/seeds" "$work/found" || exit 1
n=0
for s in "$@"; do
    if [ -d "$s" ]; then
        for f in "$s"/*; do
            [ -f "$f" ] || continue
            n=$((n + 1))
            cp "$f" "$work/seeds/$n-$(basename "$f")" || exit 1
        done
    elif [ -f "$s" ]; then
        n=$((n + 1))
        cp "$s" "$work/seeds/$n-$(basename "$s")" || exit 1
    else
        echo "run_fuzzer: no seed input $s" >&2
        exit 1
    fi
done
fixed=""
setarch "$(uname -m)" -R true 2>/dev/null && fixed="setarch $(uname -m) -R"
$fixed "$fuzzer" -seed="$seed" -runs="$runs" -reload=0 -max_len=4096 -timeout=10 \
    -artifact_prefix="$work/" "$work/found" "$work/seeds"
rc=$?
if [ "$rc" -ne 0 ]; then
    echo "run_fuzzer: $(basename "$fuzzer") failed from seed $seed; the input that failed is in $work/." >&2
    echo "run_fuzzer: repeat it with: $fuzzer $work/<crash or timeout file>" >&2
    echo "run_fuzzer: or the whole run with: PC_FUZZ_SEED=$seed ctest -R fuzz_$(basename "$fuzzer")" >&2
fi
exit "$rc"
