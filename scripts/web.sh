#!/usr/bin/env bash
# Builds the web page (preset web: Debian's emscripten, the DOS programs, v86 from npm) and
# serves its folder, build/web/page, on 127.0.0.1, printing the address; Ctrl-C stops it.
# Usage: bash scripts/web.sh [PORT]   (default 8086; 0 picks a free one)
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1:-8086}
bash scripts/install-deps.sh cmake make g++ g++-multilib nasm seabios emscripten nodejs python3
command -v npm >/dev/null || bash scripts/install-deps.sh npm
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
# Python's server prints the address once it listens: the page is there.
echo "Serving the page from build/web/page"
exec python3 -u -c '
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory="build/web/page")
with http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), handler) as server:
    print(f"Open http://127.0.0.1:{server.server_address[1]}/ in a browser (Ctrl-C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
' "$port"
