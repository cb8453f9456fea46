#!/usr/bin/env bash
# Every benchmark in one run, then their figures side by side with the targets:
#   the walk over SeaBIOS's last 64 KB in the process (Google Benchmark), and as a whole
#   process (quenlix_walk) against GNU `strings -n 5 -t x`   (bench/walk_bench.sh);
#   the title screen on a terminal: time to the first frame, processor time while it
#   waits, peak memory, bytes a second at 9600 baud           (bench/terminal_bench.py);
#   bytes written to the terminal for the whole walk in tmux against the floor (the cells
#   that change between the screens a user sees, with the escapes they need), a key sent
#   once each report is whole, and with the keys typed ahead  (bench/terminal_bytes.py);
#   bytes read by --rom of a 256 MB regular file, the ROM at its end
#                                                             (bench/rom_read_bench.py);
#   the size of each .COM (the dos preset, built here when g++-multilib is installed);
#   the DOS programs on QEMU's SeaBIOS and SeaVGABIOS in instructions: per offset that
#   starts no message, per progress glyph, per run that is no message and its bytes, per
#   report, per title pass, and the whole
#   QUENCHIP walk over the live F000                  (bench/qemu_dos_bench.py);
#   the web page in Chromium: weight of each view, load to the first title frame, processor
#   time while each view's title waits and at a report, the real-PC view's renderer
#   memory over 40 program changes                    (bench/web_bench.mjs).
# Usage: bash bench/run.sh [BIOS_FILE]   (default /usr/share/seabios/bios.bin)
# Targets missed are printed as MISSED; the script still ends with status 0 then.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests' shared Python package (tests/support) and the QEMU suite's machine.
export PYTHONPATH=$PWD/tests:$PWD/tests/qemu PYTHONDONTWRITEBYTECODE=1

bios=${1:-/usr/share/seabios/bios.bin}
[ -r "$bios" ] || {
    echo "bench/run.sh: $bios: not readable (Debian's package seabios installs /usr/share/seabios/bios.bin)" >&2
    exit 1
}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
section() { printf '\n######## %s\n\n' "$*"; }

section "build (preset bench: optimised; preset dos: the .COM programs)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" | tail -1
if ! { cmake --preset dos >/dev/null && cmake --build --preset dos -j "$(nproc)" >/dev/null; }; then
    echo "the DOS programs did not build (they need Debian's g++-multilib): their figures are not measured"
fi

section "the walk: in the process, and as a whole process against strings"
bash bench/walk_bench.sh "$bios" | tee -a "$log"

section "the title screen on a terminal"
python3 bench/terminal_bench.py --program build/bench/bin/quenchip --rom "$bios" | tee -a "$log"

section "bytes written to the terminal for the whole walk, in tmux"
python3 bench/terminal_bytes.py --program build/bench/bin/quenchip --rom "$bios" | tee -a "$log"

section "bytes read by --rom of a 256 MB regular file"
python3 bench/rom_read_bench.py --program build/bench/bin/quenchip --rom "$bios" | tee -a "$log"

section "size of each .COM"
if [ -d build/dos ]; then
    for com in build/dos/QUENCHIP.COM build/dos/QUENLOW.COM; do
        if [ -f "$com" ]; then
            size=$(stat -c %s "$com")
            verdict=met
            [ "$size" -le 16384 ] || verdict=MISSED
            echo "target: $(basename "$com") at most 16 KB: $verdict ($size bytes)"
        else
            echo "target: $(basename "$com") at most 16 KB: not measured ($com is not built)"
        fi
    done | tee -a "$log"
else
    echo "build/dos does not exist: build the DOS programs (cmake --preset dos && cmake --build --preset dos) to measure them" |
        tee -a "$log"
fi

section "the DOS programs on QEMU's firmware, in instructions"
QUENLIX_QEMU_LOADER=build/bench/bench/loader-test.bin QUENLIX_DOS_BUILD_DIR=build/dos python3 bench/qemu_dos_bench.py |
    tee -a "$log"

section "the web page in Chromium: weight, first title frame, processor time"
# The web preset's page, and puppeteer-core (targets/web/package-lock.json's version) to drive Chromium.
if cmake --preset web >/dev/null && cmake --build --preset web -j "$(nproc)" >/dev/null; then
    mkdir -p build/web/bench-npm
    cp targets/web/package.json targets/web/package-lock.json targets/web/.npmrc build/web/bench-npm/
    (cd build/web/bench-npm && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
    QUENLIX_WEB_PAGE_DIR=$PWD/build/web/page QUENLIX_NODE_MODULES=$PWD/build/web/bench-npm/node_modules \
        node bench/web_bench.mjs "$bios" | tee -a "$log"
else
    echo "target: the web page's figures: not measured (the web preset did not build: it needs Debian's emscripten, nodejs and npm)" |
        tee -a "$log"
fi

section "summary"
# Figures, as the benchmarks above printed them.
awk '
    $1 == "walk/seabios_last_64k" { printf "%-44s %s %s a walk of 64 KB, %s\n", "walk in the process (SeaBIOS last 64 KB):", $2, $3, $7 }
    $1 == "quenlix_walk" { printf "%-44s median %s %s, peak %s %s\n", "whole process, quenlix_walk:", $2, $3, $6, $7 }
    $1 == "strings" { printf "%-44s median %s %s, peak %s %s\n", "whole process, strings -n 5 -t x:", $6, $7, $10, $11 }
    /^bytes written, paced walk:      / { printf "%-44s %s %s a report)\n", "bytes to the terminal, paced walk in tmux:", $5, $6 }
    /^bytes written to the terminal:  / { printf "%-44s %s %s a report)\n", "bytes to the terminal, keys typed ahead:", $6, $7 }
    /^floor, with the escapes needed: / { printf "%-44s %s %s a report)\n", "floor: changed cells, their escapes:", $6, $7 }
    /^bytes read by --rom of a 256 MB regular file: / { printf "%-44s %s bytes\n", "bytes read, --rom of a 256 MB file:", $11 }
    /^start to first title frame:/ { printf "%-44s %s %s\n", "start to the first title frame:", $(NF-1), $NF }
    /^processor time, title waiting:/ { sub(/.*= /, ""); printf "%-44s %s\n", "processor time, title waiting:", $0 }
    /^peak memory: / { printf "%-44s %s %s %s\n", "peak memory, title waiting:", $3, $4, $5 }
    /^title bytes a second at 9600 baud/ { printf "%-44s %s\n", "title bytes a second at 9600 baud:", $(NF-4) }
    /^offsets that start no message: / { printf "%-44s %s instructions\n", "DOS, per offset that starts no message:", $6 }
    /^progress glyph: / { printf "%-44s %s instructions, %s in the BIOS\n", "DOS, per progress glyph:", $3, $6 }
    /^run that is not a message: / { printf "%-44s %s instructions, and %s a byte\n", "DOS, per run that is not a message:", $7, $11 }
    /^report, drawn and cleared: / { printf "%-44s %s instructions, %s in the BIOS\n", "DOS, per report drawn and cleared:", $5, $8 }
    /^title pass: / { printf "%-44s %s instructions\n", "DOS, per title pass (QUENCHIP):", $3 }
    /^whole walk: .* instructions/ { printf "%-44s %s instructions, %s in the BIOS\n", "DOS, whole QUENCHIP walk, key waits out:", $3, $5 }
' "$log"
echo
grep '^target: ' "$log" | sed 's/^target: /target  /'
if grep -q '^target: .*MISSED' "$log"; then
    echo
    echo "$(grep -c '^target: .*MISSED' "$log") target(s) MISSED"
fi
