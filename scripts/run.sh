#!/usr/bin/env bash
# Builds the optimised host programs and starts quenchip in this terminal: on this
# machine's BIOS when the program can read /dev/mem, otherwise on SeaBIOS's ROM image.
# Which of the two it searched, and why not the first, is said again under the completion
# screen, since the title screen covers whatever was printed before it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh cmake make g++ libncurses-dev seabios
cmake --preset release -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target quenchip quenlow

program=build/release/bin/quenchip
# The program's own check: a listing of this machine's BIOS, thrown away. Where /dev/mem
# cannot be read, its one-line report says why, and is said again at the end.
if reason=$("$program" --list 2>&1 >/dev/null); then
    memory="this machine's BIOS, read through /dev/mem"
    source=()
else
    rom=/usr/share/seabios/bios.bin
    memory="SeaBIOS's ROM image $rom"
    source=(--rom "$rom")
fi
echo "Starting quenchip on $memory."
status=0
"$program" "${source[@]}" || status=$?
if [ "$status" -eq 0 ]; then
    if [ -z "${source[*]}" ]; then
        echo "quenchip searched $memory."
    else
        echo "quenchip searched $memory, not this machine's BIOS:"
        echo "$reason"
    fi
fi
exit "$status"
