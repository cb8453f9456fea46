"""The DOS programs in DOSBox: the build's .COM files and the screen model that
dos_screen_model computes from the same portable code, and sessions with a private C:
drive and configuration each, run headless or in a window; and the test case that the
DOS suites derive from."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD_DIR = os.environ.get("QUENLIX_DOS_BUILD_DIR", "")
MODEL = os.environ.get("QUENLIX_DOS_MODEL", "")
POLL_SECONDS = 0.1
WAIT_SECONDS = float(os.environ.get("QUENLIX_DOS_WAIT", "30"))

PROGRAMS = {"quenlow": "QUENLOW.COM", "quenchip": "QUENCHIP.COM"}
HELPERS = ("PUTKEYS.COM", "SAVESCR.COM", "DUMPMEM.COM", "SETMODE.COM")
BUILD_HINT = ("build them first: cmake --build on this build makes them (or, with QUENLIX_DOS_PROGRAMS off, "
              "cmake --preset dos && cmake --build --preset dos)")


def com_file(name):
    """The path of a built .COM program or test helper; fails when it is missing."""
    for folder in (BUILD_DIR, os.path.join(BUILD_DIR, "test-helpers")):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            return path
    raise AssertionError(f"{name} is not in {BUILD_DIR or '(QUENLIX_DOS_BUILD_DIR unset)'}: {BUILD_HINT}")


def model(program, segment_file):
    """What the screen model holds over the given segment image (see screen_model.cpp)."""
    if not os.access(MODEL, os.X_OK):
        raise AssertionError(f"dos_screen_model is not built (QUENLIX_DOS_MODEL={MODEL!r})")
    out = subprocess.run([MODEL, program, segment_file], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


class Session:
    """One DOSBox run: a temporary folder mounted as C: with the programs and helpers, a
    configuration of its own and a home folder of its own, so nothing outside is touched."""

    def __init__(self, machine="ega", cycles="max", label="dosbox"):
        self.machine, self.cycles, self.label = machine, cycles, label
        files = [com_file(name) for name in (*PROGRAMS.values(), *HELPERS)]
        self.root = tempfile.mkdtemp(prefix="quenlix-dos-")
        self.drive = os.path.join(self.root, "c")
        os.mkdir(self.drive)
        for path in files:
            shutil.copy(path, self.drive)
        self.process = None

    def close(self):
        if self.process:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)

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
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=seconds)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"DOSBox did not end within {seconds} s (a program waiting for a key?)")
        if done.returncode != 0:
            raise AssertionError(f"DOSBox failed ({done.returncode}):\n{done.stdout.decode(errors='replace')}")

    def start_windowed(self, commands, display):
        conf = self.configure(commands)
        env = self.environment("x11")
        env["DISPLAY"] = display
        self.log = open(os.path.join(self.root, "dosbox.log"), "w")
        self.process = subprocess.Popen(["dosbox", "-conf", conf], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)

    def wait_for_file(self, name, size):
        """Waits until a helper in the session has written size bytes to name."""
        deadline = time.monotonic() + WAIT_SECONDS
        path = self.path(name)
        while not (os.path.exists(path) and os.path.getsize(path) >= size):
            if time.monotonic() > deadline:
                raise AssertionError(f"{name} was never written")
            time.sleep(POLL_SECONDS)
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
