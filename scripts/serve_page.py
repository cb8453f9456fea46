#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1, as scripts/web.sh serves the web page, until Ctrl-C.

usage: scripts/serve_page.py [--check] PORT [FOLDER]   (PORT 0 picks a free one)
With --check, only finds whether the port can be served on. A port that is no number
from 0 to 65535, or that cannot be listened on, is said in one line, with status 1. A
request that cannot be served is answered with an error and one line in the log; the
server goes on.
"""
import functools
import http.server
import sys

PROGRAM = "web.sh"


class PageHandler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        try:
            return super().send_head()
        except ValueError:  # a path that no file can have, such as one with a zero byte
            self.send_error(400, "Bad request path")
            return None


class PageServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        """One line for a request that failed (a client gone half way, say), not a traceback."""
        error = sys.exc_info()[1]
        sys.stderr.write(f"{client_address[0]} - - request not served: {type(error).__name__}: {error}\n")


def port_number(text):
    """The port text names, or None."""
    return int(text) if text.isascii() and text.isdigit() and int(text) <= 65535 else None


def main(argv):
    check = argv[:1] == ["--check"]
    if check:
        argv = argv[1:]
    port = port_number(argv[0]) if argv else None
    if port is None:
        given = f'"{argv[0]}"' if argv else "none"
        sys.exit(f"{PROGRAM}: the port must be a number from 0 to 65535 (given: {given})")
    folder = argv[1] if len(argv) > 1 else "."
    handler = functools.partial(PageHandler, directory=folder)
    try:
        server = PageServer(("127.0.0.1", port), handler)
    except OSError as error:
        sys.exit(f"{PROGRAM}: cannot serve on 127.0.0.1 port {port}: {error.strerror or error}")
    with server:
        if check:
            return 0
        print(f"Serving the page from {folder}", flush=True)
        print(f"Open http://127.0.0.1:{server.server_address[1]}/ in a browser (Ctrl-C stops the server)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
