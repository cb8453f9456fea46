#!/usr/bin/env bash
# Builds the optimised host programs and starts quenchip in this terminal: on this
# machine's BIOS when /dev/mem can be read, otherwise on SeaBIOS's ROM image.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh cmake make g++ libncurses-dev seabios
cmake --preset release -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target quenchip quenlow

program=build/release/bin/quenchip
# F0000-FFFFF is 16 pages of 4 KB from page 240.
if [ -r /dev/mem ] && dd if=/dev/mem of=/dev/null bs=4096 skip=240 count=16 status=none 2>/dev/null; then
    echo "Running quenchip on this machine's BIOS (segment F000, read through /dev/mem)."
    exec "$program"
fi
rom=/usr/share/seabios/bios.bin
echo "Running quenchip on SeaBIOS's ROM image $rom (this machine's memory cannot be read here)."
exec "$program" --rom "$rom"
