"""Runs under a limit on their memory (ulimit -v, ulimit -d) stepped through the range
where the program's own code starts: each run ends with a one-line report and status 1,
or does its whole job, never by a signal; below that range the dynamic loader fails
before any of the program's code runs."""
import fcntl
import os
import pty
import re
import resource
import select
import signal
import struct
import subprocess
import termios
import unittest

from support.messages import SEABIOS
from support.tmux import Images, program

KB = 1024
STEP_KB = 8
# Runs that did the whole job, one after another, that end a scan: past them, no limit
# leaves the program short.
SUCCESSES_AT_THE_END = 64
LOADER_FAILED = re.compile(rb"^(.*error while loading shared libraries: .*|cannot allocate TLS data structures for "
                           rb"initial thread)\n$")
REPORT = re.compile(rb"^quenchip: cannot get the memory the run needs: Cannot allocate memory "
                    rb"\(ulimit -[vd] allows \d+ KB\)\n$")
# Where each scan starts: a limit at which the loader still fails.
LIMITS = [("ulimit -v", resource.RLIMIT_AS, 4096), ("ulimit -d", resource.RLIMIT_DATA, 160)]


def limit_memory(which, kib):
    """What the child does before it runs the program: the limit set, as ulimit sets it."""
    return lambda: resource.setrlimit(which, (kib * KB, kib * KB))


def listing(which, kib):
    """(status, stdout, stderr) of quenchip --list --rom SeaBIOS under the limit."""
    done = subprocess.run([program("quenchip"), "--list", "--rom", SEABIOS], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=30, preexec_fn=limit_memory(which, kib))
    return done.returncode, done.stdout, done.stderr


def interactive(which, kib, rom):
    """(status, terminal output, stderr) of a whole run of quenchip --rom on a terminal of
    80 x 25 under the limit: the ROM holds no message, and one key typed ahead ends the
    title."""
    reading, writing = os.pipe()
    pid, terminal = pty.fork()
    if pid == 0:
        try:
            os.dup2(writing, 2)
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            limit_memory(which, kib)()
            os.execve(program("quenchip"), [program("quenchip"), "--rom", rom], {"TERM": "xterm-256color"})
        finally:
            os._exit(127)
    os.close(writing)
    reaped = False
    try:
        os.write(terminal, b"x")
        shown = b""
        while select.select([terminal], [], [], 30)[0]:
            try:
                data = os.read(terminal, 65536)
            except OSError:  # the terminal's other end has closed
                break
            if not data:
                break
            shown += data
        _, status = os.waitpid(pid, 0)
        reaped = True
        with open(reading, "rb") as errors:
            return os.waitstatus_to_exitcode(status), shown, errors.read()
    finally:
        os.close(terminal)
        if not reaped:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)


class MemoryLimitsTest(unittest.TestCase):
    def setUp(self):
        self.images = Images()
        self.addCleanup(self.images.close)
        self.rom = self.images.rom({})
        self.listed = subprocess.run([program("quenchip"), "--list", "--rom", SEABIOS], capture_output=True,
                                     stdin=subprocess.DEVNULL, timeout=30)

    def scan(self, run, did_the_job):
        """Steps each limit up from where the loader fails until the run has done its job
        SUCCESSES_AT_THE_END times running; every run on the way must end as described
        above. Gives the outcomes seen, in order, each once."""
        for name, which, start in LIMITS:
            with self.subTest(name):
                outcomes, successes, kib = [], 0, start
                while successes < SUCCESSES_AT_THE_END:
                    self.assertLess(kib, 64 * KB, f"no run did its job under {name} up to 64 MB")
                    status, out, err = run(which, kib)
                    if status == 0 and did_the_job(out, err):
                        outcome = "done"
                    elif status == 1 and REPORT.match(err):
                        outcome = "reported"
                    elif status == 127 and LOADER_FAILED.match(err) and "reported" not in outcomes:
                        outcome = "loader"
                    else:
                        self.fail(f"{name} {kib}: status {status}, stderr {err!r}")
                    successes = successes + 1 if outcome == "done" else 0
                    if not outcomes or outcomes[-1] != outcome:
                        outcomes.append(outcome)
                    kib += STEP_KB
                self.assertEqual(outcomes, ["loader", "reported", "done"], f"{name}: the scan's range")

    def test_a_listing_that_cannot_have_its_memory_is_a_report(self):
        self.assertEqual(self.listed.returncode, 0)
        self.scan(listing, lambda out, err: (out, err) == (self.listed.stdout, self.listed.stderr))

    def test_a_run_on_the_terminal_that_cannot_have_its_memory_is_a_report(self):
        def completed(shown, err):
            return err == b"" and b"ROMBIOS Scan Complete." in shown.replace(b"\x1b[C", b" ")

        self.scan(lambda which, kib: interactive(which, kib, self.rom), completed)


if __name__ == "__main__":
    unittest.main()
