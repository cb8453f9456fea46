"""The DOS programs in DOSBox: sessions with a private C: drive and configuration each,
run headless or in a window, and the test case that the DOSBox suites derive from."""
import contextlib
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from support import cleanup
from support.dos import PROGRAMS, com_file
from support.waits import wait_until

POLL_SECONDS = 0.1
WAIT_SECONDS = float(os.environ.get("QUENLIX_DOS_WAIT", "30"))

HELPERS = ("PUTKEYS.COM", "SAVESCR.COM", "DUMPMEM.COM", "SETMODE.COM")


class Session:
    """One DOSBox run: a temporary folder mounted as C: with the programs and helpers, a
    configuration of its own and a home folder of its own, so nothing outside is touched."""

    def __init__(self, machine="ega", cycles="max", label="dosbox"):
        self.machine, self.cycles, self.label = machine, cycles, label
        files = [com_file(name) for name in (*PROGRAMS.values(), *HELPERS)]
        self.process = None
        self.root = tempfile.mkdtemp(prefix="quenlix-dos-")
        cleanup.track(self)
        self.drive = os.path.join(self.root, "c")
        os.mkdir(self.drive)
        for path in files:
            shutil.copy(path, self.drive)

    def close(self):
        """Ends DOSBox if it still runs, and removes the session's folder."""
        cleanup.untrack(self)
        if self.process:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)

    @contextlib.contextmanager
    def held(self):
        """DOSBox stopped (SIGSTOP) for the time of the block, its emulated PC with it; its
        window's picture stays there to be taken. Continued after, failing or not."""
        running = self.process is not None and self.process.poll() is None
        if running:
            os.kill(self.process.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            if running and self.process.poll() is None:
                os.kill(self.process.pid, signal.SIGCONT)

    def path(self, name):
        return os.path.join(self.drive, name)

    def configure(self, commands):
        """Writes the configuration: the machine, no sound, the window at the display's own
        size, and an autoexec that runs commands on C: and then leaves DOSBox."""
        autoexec = "\n".join(["@echo off", f'mount c "{self.drive}"', "c:", *commands, "exit"])
        text = f"""[sdl]
fullscreen=false
output=surface
[render]
frameskip=0
aspect=false
scaler=none
[dosbox]
machine={self.machine}
memsize=16
[cpu]
core=normal
cputype=386
cycles={self.cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[serial]
serial1=disabled
serial2=disabled
[dos]
xms=true
ems=false
umb=false
[autoexec]
{autoexec}
"""
        path = os.path.join(self.root, "dosbox.conf")
        with open(path, "w") as f:
            f.write(text)
        return path

    def environment(self, video):
        env = dict(os.environ, HOME=self.root, SDL_AUDIODRIVER="dummy")
        env["SDL_VIDEODRIVER"] = video
        return env

    def run_headless(self, commands, seconds=60):
        """Runs the commands with no window and waits for DOSBox to end."""
        conf = self.configure(commands)
        try:
            done = subprocess.run(["dosbox", "-conf", conf], env=self.environment("dummy"),
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=seconds,
                                  preexec_fn=lambda: cleanup.die_with_parent(signal.SIGKILL))
        except subprocess.TimeoutExpired:
            raise AssertionError(f"DOSBox did not end within {seconds} s (a program waiting for a key?)")
        if done.returncode != 0:
            raise AssertionError(f"DOSBox failed ({done.returncode}):\n{done.stdout.decode(errors='replace')}")

    def start_windowed(self, commands, display):
        conf = self.configure(commands)
        env = self.environment("x11")
        env["DISPLAY"] = display
        self.log = open(os.path.join(self.root, "dosbox.log"), "w")
        # SIGKILL, as a held DOSBox takes no other signal.
        self.process = subprocess.Popen(["dosbox", "-conf", conf], env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        preexec_fn=lambda: cleanup.die_with_parent(signal.SIGKILL))

    def wait_for_file(self, name, size):
        """Waits until a helper in the session has written size bytes to name."""
        path = self.path(name)
        wait_until(lambda: os.path.exists(path) and os.path.getsize(path) >= size, f"{name} to be written",
                   WAIT_SECONDS, POLL_SECONDS)
        return path


class SessionTest(unittest.TestCase):
    """A test with a DOSBox session of its own, on the machine and at the speed the class
    names, removed after the test."""

    machine = "ega"
    cycles = "max"
    label = "dosbox"  # names the session's screenshots

    def setUp(self):
        self.session = Session(machine=self.machine, cycles=self.cycles, label=self.label)
        self.addCleanup(self.session.close)

    def assert_ended_normally(self, saved):
        """The program before SAVESCR ended normally with exit status 0."""
        self.assertEqual((saved.status, saved.ending), (0, 0), "the program did not end normally with status 0")
