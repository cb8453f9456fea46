#!/usr/bin/env bash
# Builds the optimised host programs and starts quenchip in this terminal: on this
# machine's BIOS when /dev/mem can be read, otherwise on SeaBIOS's ROM image. Which of
# the two it searched is said again under the completion screen, since the title screen
# covers whatever was printed before it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh cmake make g++ libncurses-dev seabios
cmake --preset release -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target quenchip quenlow

program=build/release/bin/quenchip
# F0000-FFFFF is 16 pages of 4 KB from page 240.
if [ -r /dev/mem ] && dd if=/dev/mem of=/dev/null bs=4096 skip=240 count=16 status=none 2>/dev/null; then
    memory="this machine's BIOS, read through /dev/mem"
    why=""
    source=()
else
    rom=/usr/share/seabios/bios.bin
    memory="SeaBIOS's ROM image $rom"
    why="(/dev/mem cannot be read here: that needs root and a kernel that allows it.)"
    source=(--rom "$rom")
fi
echo "Starting quenchip on $memory."
status=0
"$program" "${source[@]}" || status=$?
if [ "$status" -eq 0 ]; then
    echo "quenchip searched $memory."
    [ -z "$why" ] || echo "$why"
fi
exit "$status"
