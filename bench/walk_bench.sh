#!/usr/bin/env bash
# The walk's benchmarks in one run, over SeaBIOS's last 64 KB:
#   in the process: Google Benchmark, whole 64 KB walks with every pause answered at once;
#   as whole processes: quenlix_walk against GNU `strings -n 5 -t x` over the same 64 KB,
#   median of many interleaved runs, and the peak memory of each.
# Usage: bench/walk_bench.sh [BIOS_FILE]   (default /usr/share/seabios/bios.bin)
# QUENLIX_BENCH_RUNS sets the number of whole-process runs of each (default 201).
set -euo pipefail
cd "$(dirname "$0")/.."

bios=${1:-/usr/share/seabios/bios.bin}
runs=${QUENLIX_BENCH_RUNS:-201}
fail() {
    echo "walk_bench: $*" >&2
    exit 1
}
case $runs in '' | *[!0-9]* | 0) fail "QUENLIX_BENCH_RUNS must be a whole number above 0, not '$runs'" ;; esac
[ -r "$bios" ] || fail "$bios: not readable (Debian's package seabios installs /usr/share/seabios/bios.bin)"
[ "$(stat -c %s "$bios")" -ge 65536 ] || fail "$bios: shorter than 64 KB"
command -v strings >/dev/null || fail "GNU strings is missing (Debian's package binutils)"

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target walk_benchmark quenlix_walk >/dev/null
walk=build/bench/bench/quenlix_walk
segment=build/bench/seabios-last-64k.bin
tail -c 65536 "$bios" >"$segment"

echo "== the walk in the process: one whole run per iteration (a title pass, 65536 offsets, the completion screen)"
build/bench/bench/walk_benchmark "$bios" --benchmark_counters_tabular=true 2>&1 |
    grep -v -e '^\*\*\*WARNING\*\*\* Library was built as DEBUG'

# Microseconds since the epoch, from the shell's own clock (no process of its own).
now() {
    local t=${EPOCHREALTIME/[.,]/}
    echo "${t#0}"
}
declare -a walkTimes stringsTimes
# One timed run of a command, its output dropped; prints the microseconds it took.
timed() {
    local start end
    start=$(now)
    "$@" >/dev/null || fail "$* failed"
    end=$(now)
    echo $((end - start))
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
fastest() { printf '%s\n' "$@" | sort -n | head -1; }
ms() { printf '%d.%03d ms' $(($1 / 1000)) $(($1 % 1000)); }

for _ in 1 2 3; do # warm the page cache and the loader
    "$walk" "$segment" >/dev/null
    strings -n 5 -t x "$segment" >/dev/null
done
for ((i = 0; i < runs; i++)); do
    walkTimes+=("$(timed "$walk" "$segment")")
    stringsTimes+=("$(timed strings -n 5 -t x "$segment")")
done
walkMedian=$(median "${walkTimes[@]}")
stringsMedian=$(median "${stringsTimes[@]}")

peak() {
    if [ -x /usr/bin/time ]; then
        local kb
        kb=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1)
        printf '%d.%d MB' $((kb / 1024)) $((kb % 1024 * 10 / 1024))
    else
        echo "n/a (Debian's package time)"
    fi
}
walkFound=$("$walk" "$segment")
stringsFound="$(strings -n 5 -t x "$segment" | wc -l) lines"

echo
echo "== whole processes over the same 64 KB ($segment), $runs interleaved runs each"
printf '%-22s %12s %12s %14s   %s\n' program median fastest "peak memory" output
printf '%-22s %12s %12s %14s   %s\n' quenlix_walk "$(ms "$walkMedian")" "$(ms "$(fastest "${walkTimes[@]}")")" \
    "$(peak "$walk" "$segment")" "$walkFound"
printf '%-22s %12s %12s %14s   %s\n' "strings -n 5 -t x" "$(ms "$stringsMedian")" \
    "$(ms "$(fastest "${stringsTimes[@]}")")" "$(peak strings -n 5 -t x "$segment")" "$stringsFound"
ratio=$((walkMedian * 100 / stringsMedian))
verdict=met
[ "$walkMedian" -le "$stringsMedian" ] || verdict=MISSED
printf 'target: quenlix_walk no slower than strings: %s (median %d.%02d x strings)\n' "$verdict" \
    $((ratio / 100)) $((ratio % 100))
