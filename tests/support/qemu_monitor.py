"""QEMU's monitor protocol (QMP) over a Unix socket, and whether QEMU can start a machine
here at all: shared by the DOS programs' suites on QEMU and the host programs' virtual PC
(tests/vm)."""
import json
import shutil
import socket
import subprocess

from support.waits import wait_until

POLL_SECONDS = 0.01


def cannot_start(qemu, seconds):
    """Why the QEMU program named qemu cannot start a machine on this host at all, or None
    when it can: a machine with nothing in it is started, stopped before its first
    instruction, and quit, within seconds."""
    if shutil.which(qemu) is None:
        return f"{qemu} is not installed (Debian's package qemu-system-x86)"
    try:
        done = subprocess.run([qemu, "-accel", "tcg", "-machine", "pc", "-display", "none", "-nodefaults",
                               "-no-reboot", "-S", "-qmp", "stdio"], input=b'{"execute": "qmp_capabilities"}\n'
                              b'{"execute": "quit"}\n', capture_output=True, timeout=seconds)
    except subprocess.TimeoutExpired:
        return f"{qemu} did not answer within {seconds:.0f} s"
    if done.returncode != 0:
        return f"{qemu} does not start: {done.stderr.decode(errors='replace').strip()}"
    return None


class Monitor:
    """QEMU's monitor protocol (QMP) over a Unix socket: one command at a time, events
    dropped. Connects within seconds, while running() says QEMU still runs."""

    def __init__(self, path, running, seconds):
        self.socket = socket.socket(socket.AF_UNIX)

        def connected():
            try:
                self.socket.connect(path)
                return True
            except (FileNotFoundError, ConnectionRefusedError):
                if not running():
                    raise AssertionError("QEMU ended before its monitor opened")
                return False

        try:
            wait_until(connected, "QEMU's monitor to open", seconds, POLL_SECONDS)
        except BaseException:
            self.socket.close()
            raise
        self.stream = self.socket.makefile("rwb")
        self.read()  # the greeting
        self.command("qmp_capabilities")

    def read(self):
        line = self.stream.readline()
        if not line:
            raise AssertionError("QEMU's monitor closed")
        return json.loads(line)

    def command(self, name, **arguments):
        self.stream.write(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        self.stream.flush()
        while True:
            reply = self.read()
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise AssertionError(f"QEMU refused {name}: {reply['error'].get('desc')}")

    def close(self):
        try:
            self.stream.close()
        except OSError:
            pass  # QEMU has gone, with what was still to be sent
        self.socket.close()
