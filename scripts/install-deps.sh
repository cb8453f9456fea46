#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and this
# machine lacks. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    cmake g++ make binutils pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev ncurses-term
    tmux python3
    g++-multilib dosbox xvfb xdotool imagemagick x11-apps
    seabios bochsbios vgabios nasm qemu-system-x86   # the real-PC view's firmware
    clang libclang-rt-dev   # the default clang's libFuzzer and sanitizer runtimes
    valgrind time
    clang-format shellcheck pyflakes3
    man-db mandoc lintian zip dpkg-dev bash-completion
    busybox-static                     # tests/vm: a virtual PC with a real /dev/mem (its kernel: tests/vm/kernel.sh)
    emscripten nodejs chromium         # the web page and its browser tests
    bochsbios vgabios                  # the ROM view's samples
    firefox-esr                        # the page's tests in a second browser engine
)
# npm comes with some builds of nodejs (which then conflict with Debian's npm package).
needs_npm=1
if [ "$#" -gt 0 ]; then
    packages=("$@")
    needs_npm=0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ "$needs_npm" -eq 1 ] && ! command -v npm >/dev/null && missing+=(npm)
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
