#!/usr/bin/env bash
# Shows a DOS program as it was meant to be seen: builds QUENCHIP.COM and QUENLOW.COM
# when they are missing, then starts DOSBox as an EGA PC at about a 386's speed, with
# both on drive C:, and runs the one named (quenchip when none is). DOSBox stays at the
# DOS prompt afterwards, under the completion screen: type exit, or close its window.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: bash scripts/dosbox.sh [quenchip|quenlow]" >&2
    exit 2
}
[ "$#" -le 1 ] || usage
program=${1:-quenchip}
case $program in
quenchip | quenlow) ;;
*) usage ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "scripts/dosbox.sh: DOSBox needs a graphical session (DISPLAY is not set)" >&2
    exit 1
fi

if [ ! -f build/dos/QUENCHIP.COM ] || [ ! -f build/dos/QUENLOW.COM ]; then
    bash scripts/install-deps.sh cmake make g++-multilib binutils
    cmake --preset dos >/dev/null
    cmake --build --preset dos -j "$(nproc)" --target quenchip quenlow
fi
bash scripts/install-deps.sh dosbox

work=$(mktemp -d "${TMPDIR:-/tmp}/quenlix-dosbox.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/c"
cp build/dos/QUENCHIP.COM build/dos/QUENLOW.COM "$work/c/"
# EGA: the programs' graphics mode is EGA's 0Eh. 3000 cycles: about a 386, on which the
# title flashes and the glyph turns as they would, and a walk takes some seconds.
cat >"$work/dosbox.conf" <<CONF
[dosbox]
machine=ega
[cpu]
core=normal
cputype=386
cycles=fixed 3000
[autoexec]
@echo off
mount c "$work/c"
c:
echo Running ${program^^}: any key ends the title screen and each message's pause.
${program^^}
CONF
echo "Starting DOSBox with ${program^^}.COM on drive C: (type exit in DOSBox to leave it)."
dosbox -conf "$work/dosbox.conf"
