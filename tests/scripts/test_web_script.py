"""scripts/web.sh and the server it starts: a port that cannot be served on is one line
and status 1, said before the build; the server answers requests it cannot parse or
serve with an error, logs one line each and goes on serving; Ctrl-C stops it quietly."""
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

from support.waits import wait_until

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.path.join(ROOT, "scripts", "serve_page.py")
NOT_A_PORT = "web.sh: the port must be a number from 0 to 65535 (given: {})"


def request(port, data, linger_reset=False):
    """What the server answers to data, sent on a connection of its own; with linger_reset
    the connection is reset right after data instead."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(data)
        if linger_reset:
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return b""
        connection.shutdown(socket.SHUT_WR)
        answer = b""
        while chunk := connection.recv(65536):
            answer += chunk
        return answer


class WebScriptTest(unittest.TestCase):
    def setUp(self):
        # A port that is taken: listened on here.
        self.taken = socket.socket()
        self.taken.bind(("127.0.0.1", 0))
        self.taken.listen()
        self.addCleanup(self.taken.close)
        self.taken_port = self.taken.getsockname()[1]

    def test_a_port_that_cannot_be_served_on_is_one_line_before_the_build(self):
        cases = [("not a number", "http", NOT_A_PORT.format('"http"')),
                 ("over 65535", "65536", NOT_A_PORT.format('"65536"')),
                 ("negative", "-1", NOT_A_PORT.format('"-1"')),
                 ("empty", "", NOT_A_PORT.format('""')),
                 ("in use", str(self.taken_port),
                  f"web.sh: cannot serve on 127.0.0.1 port {self.taken_port}: Address already in use")]
        for name, port, report in cases:
            with self.subTest(name):
                # Were the build to start, it would take minutes: the test's time limit says so.
                done = subprocess.run(["bash", os.path.join(ROOT, "scripts", "web.sh"), port], capture_output=True,
                                      text=True, stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (1, "", report + "\n"))

    def test_the_server_itself_on_a_port_in_use(self):
        done = subprocess.run([sys.executable, SERVER, str(self.taken_port), "."], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (1, "", f"web.sh: cannot serve on 127.0.0.1 port {self.taken_port}: Address already in use\n"))

    def test_requests_it_cannot_parse_or_serve_leave_it_serving(self):
        folder = tempfile.TemporaryDirectory(prefix="quenlix-page-")
        self.addCleanup(folder.cleanup)
        with open(os.path.join(folder.name, "index.html"), "w") as f:
            f.write("<p>the page</p>\n")
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        server = subprocess.Popen([sys.executable, "-u", SERVER, "0", folder.name], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=log, text=True)
        self.addCleanup(lambda: (server.kill(), server.wait(), server.stdout.close()))
        self.assertEqual(server.stdout.readline(), f"Serving the page from {folder.name}\n")
        port = int(server.stdout.readline().split("http://127.0.0.1:")[1].split("/")[0])
        bad = [
            (b"\xff\xfe garbage\r\n\r\n", 400),
            (b"GET /index.html\0 HTTP/1.0\r\n\r\n", 400),
            (b"GET /%00 HTTP/1.0\r\n\r\n", 400),
            (b"GET / HTTP/9.9\r\n\r\n", 505),
            (b"GET / HTTP/1.1\r\nX: " + b"a" * 70000 + b"\r\n\r\n", 431),
        ]
        for data, code in bad:
            with self.subTest(data=data[:30]):
                # (To what reads as HTTP/0.9, the error page comes without a status line.)
                self.assertIn(f"Error code: {code}".encode(), request(port, data))
        # Clients that go half way: in the request, and in the answer.
        request(port, b"GET / HTTP/1.1\r\n", linger_reset=True)
        request(port, b"GET /index.html HTTP/1.0\r\n\r\n", linger_reset=True)
        good = request(port, b"GET /index.html?last HTTP/1.0\r\n\r\n")
        self.assertTrue(good.startswith(b"HTTP/1.0 200 "), good[:80])
        self.assertTrue(good.endswith(b"<p>the page</p>\n"))

        def logged():
            log.seek(0)
            return log.read().decode("latin-1")

        wait_until(lambda: '"GET /index.html?last HTTP/1.0" 200' in logged(), "the last request in the log")
        server.send_signal(signal.SIGINT)
        self.assertEqual(server.wait(timeout=10), 0)
        self.assertNotIn("Traceback", logged())
        self.assertNotIn("----", logged())


if __name__ == "__main__":
    unittest.main()
