#!/usr/bin/env bash
# Builds the web page (preset web: Debian's emscripten, the DOS programs, v86 from npm) and
# serves its folder, build/web/page, on 127.0.0.1, printing the address; Ctrl-C stops it.
# Usage: bash scripts/web.sh [PORT]   (default 8086; 0 picks a free one)
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1-8086}
# A port that cannot be served on is said before the build, not minutes after it.
python3 scripts/serve_page.py --check "$port"
bash scripts/install-deps.sh cmake make g++ g++-multilib nasm seabios bochsbios vgabios emscripten nodejs python3
command -v npm >/dev/null || bash scripts/install-deps.sh npm
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
exec python3 -u scripts/serve_page.py "$port" build/web/page
