"""A private Xvfb display and the DOSBox window on it: keys typed into the window as a
keyboard types them, its picture taken and waited on."""
import os
import select
import subprocess
import time

from session import POLL_SECONDS, WAIT_SECONDS
from support import cleanup
from support.picture import COLOUR_OF_RGB, from_ppm
from support.waits import wait_until

# A folder to keep a PNG of every screen a test waited for, to look at.
SHOTS_DIR = os.environ.get("QUENLIX_DOS_SHOTS", "")


class Display:
    """A private Xvfb server, on a display number it picks itself. Ended, it removes the
    lock file and socket it made under /tmp; killed, it would leave them there."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=cleanup.die_with_parent)
        cleanup.track(self)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT_SECONDS
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.close()
                raise AssertionError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        return self

    def close(self):
        """Ends Xvfb: SIGTERM, for it to remove its files, and SIGKILL if it will not go."""
        cleanup.untrack(self)
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=WAIT_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.process.wait()

    def __exit__(self, *exc):
        self.close()

    def run(self, *args, check=True):
        env = dict(os.environ, DISPLAY=self.name)
        return subprocess.run(args, env=env, capture_output=True, check=check)


class Window:
    """The DOSBox window on a Display: keys typed into it, its picture read back."""

    def __init__(self, display, session, colour_of_rgb=COLOUR_OF_RGB):
        self.colour_of_rgb = colour_of_rgb
        self.display, self.session = display, session
        def window():
            if session.process.poll() is not None:
                raise AssertionError("DOSBox ended before its window appeared")
            return display.run("xdotool", "search", "--onlyvisible", "--class", "dosbox", check=False).stdout.split()

        self.id = wait_until(window, "the DOSBox window", WAIT_SECONDS, POLL_SECONDS)[-1].decode()
        display.run("xdotool", "windowfocus", "--sync", self.id)

    def key(self, name="k"):
        """Types one key into the focused window, as a real keyboard would (XTEST)."""
        self.display.run("xdotool", "windowfocus", "--sync", self.id)
        self.display.run("xdotool", "key", name)

    def picture(self):
        """The window's pixels as picture.from_ppm gives them, in the window's palette."""
        return from_ppm(self.display.run("import", "-window", self.id, "-depth", "8", "ppm:-").stdout,
                        self.colour_of_rgb)

    def wait_for_picture(self, check, what):
        """Polls screenshots until check(picture) gives no mismatches; fails with the last ones.
        DOSBox is held (SIGSTOP) while each is taken and checked and runs between them, for
        POLL_SECONDS: a screen that the emulated PC shows that long (at its fixed cycles; a
        held DOSBox makes up at most a few milliseconds) is seen however long a screenshot
        takes on a loaded host, where one that shows for a second could be missed."""
        problems = []

        def shown():
            with self.session.held():
                picture = self.picture()
                problems[:] = check(picture)
            if problems and self.session.process.poll() is not None:
                raise AssertionError(f"DOSBox ended before its window showed {what}:\n" + "\n".join(problems))
            return None if problems else picture

        picture = wait_until(shown, what, WAIT_SECONDS, POLL_SECONDS, lambda: "the window shows:\n" + "\n".join(problems))
        if SHOTS_DIR:
            name = "".join(ch if ch.isalnum() else "-" for ch in what)
            self.display.run("import", "-window", self.id, os.path.join(SHOTS_DIR, f"{self.session.label}-{name}.png"))
        return picture
