#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time, side by side, on a copy of
# its seeds under build/fuzz/run (the seeds in fuzz/corpus are never written).
# QUENLIX_FUZZ_SECONDS sets the time per target (default 60). Exits non-zero when a
# target finds a fault or does not run; the input that failed is kept and named.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUENLIX_FUZZ_SECONDS:-60}
case $seconds in
'' | *[!0-9]* | 0)
    echo "fuzz/run.sh: QUENLIX_FUZZ_SECONDS must be a whole number of seconds above 0, not '$seconds'" >&2
    exit 2
    ;;
esac
targets=(walk console extract)
# A walk costs the same whatever the input's length (it always fills 64 KB), so it may
# grow its inputs from the start. An extraction input is tested from each of its
# offsets: 512 bytes hold every run length and mix the rules need.
declare -A options=([walk]="-len_control=0 -max_len=4096" [console]="" [extract]="-max_len=512")

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

work=build/fuzz/run
pids=()
for t in "${targets[@]}"; do
    rm -rf "${work:?}/$t"
    mkdir -p "$work/$t/corpus" "$work/$t/failures"
    cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
    # -timeout: one input that takes this long counts as a hang.
    # shellcheck disable=SC2086
    build/fuzz/fuzz/"${t}_fuzz" ${options[$t]} -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$work/$t/failures/" "$work/$t/corpus" >"$work/$t/log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log")
        speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t/log")
        echo "fuzz $t: no fault in ${runs:-?} runs over ${seconds} s (${speed:-?} runs/s)"
    else
        status=1
        echo "fuzz $t: FAULT (log $work/$t/log):"
        grep -E 'fuzz:|runtime error|ERROR|SUMMARY|Test unit written' "$work/$t/log" | head -20 | sed 's/^/    /'
        for f in "$work/$t"/failures/*; do
            [ -e "$f" ] && echo "    replay: build/fuzz/fuzz/${t}_fuzz $f"
        done
    fi
done
exit "$status"
