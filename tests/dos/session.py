"""The DOS programs in DOSBox: a private C: drive and configuration per session, headless
runs whose text screen a helper saves, runs under Xvfb read back by screenshots, and the
screen model that dos_screen_model computes from the same portable code."""
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

BUILD_DIR = os.environ.get("QUENLIX_DOS_BUILD_DIR", "")
MODEL = os.environ.get("QUENLIX_DOS_MODEL", "")
POLL_SECONDS = 0.1
WAIT_SECONDS = float(os.environ.get("QUENLIX_DOS_WAIT", "30"))
# A folder to keep a PNG of every screen a test waited for, to look at.
SHOTS_DIR = os.environ.get("QUENLIX_DOS_SHOTS", "")

PROGRAMS = {"quenlow": "QUENLOW.COM", "quenchip": "QUENCHIP.COM"}
HELPERS = ("PUTKEYS.COM", "SAVESCR.COM", "DUMPMEM.COM", "SETMODE.COM")
BUILD_HINT = "build them first: cmake --preset dos && cmake --build --preset dos"

# The EGA palette as DOSBox draws it, by PC colour number.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
COLOUR_OF_RGB = {bytes(rgb): n for n, rgb in enumerate(PALETTE)}
SPINNER_GLYPHS = "|/-\\"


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


class SavedScreen:
    """What SAVESCR wrote: the 80 x 25 text cells, the video mode, the cursor, the exit
    status of the program before it and the keystrokes left in the keyboard buffer."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if len(data) != 4008:
            raise AssertionError(f"{path}: {len(data)} bytes, not 4008")
        self.cells = [[(chr(data[(r * 80 + c) * 2]), data[(r * 80 + c) * 2 + 1]) for c in range(80)]
                      for r in range(25)]
        self.mode = data[4000]
        self.cursor = (data[4001] + 1, data[4002] + 1)
        self.cursor_shape = (data[4003], data[4004])
        self.status, self.ending = data[4005], data[4006]
        self.keys_left = data[4007]

    def row_text(self, row):
        return "".join(ch for ch, _ in self.cells[row - 1])

    def cursor_shown(self):
        start, end = self.cursor_shape
        return start & 0x20 == 0 and start <= end


def text_mismatches(saved, screen):
    """Rows where the saved text screen differs from the model's: each cell's character, and
    its attribute: the model's colour on black, or for a blank cell any black cell."""
    rows = []
    for r in range(25):
        want_text, want_colours = screen["text"][r], screen["colours"][r]
        bad = []
        for c in range(80):
            ch, attr = saved.cells[r][c]
            fg = int(want_colours[c], 16)
            good = ch == want_text[c] and (attr == fg if fg else attr in (0x00, 0x07))
            if not good:
                bad.append(c + 1)
        if bad:
            got = saved.row_text(r + 1)
            attrs = "".join(f"{a:02X}"[-1] for _, a in saved.cells[r])
            rows.append(f"row {r + 1} columns {bad[0]}-{bad[-1]}:\n  want {want_text!r}\n       {want_colours}\n"
                        f"  got  {got!r}\n       {attrs}")
    return rows


class Display:
    """A private Xvfb server, on a display number it picks itself."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT_SECONDS
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                self.process.kill()
                raise AssertionError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()

    def run(self, *args, check=True):
        env = dict(os.environ, DISPLAY=self.name)
        return subprocess.run(args, env=env, capture_output=True, check=check)


class Window:
    """The DOSBox window on a Display: keys typed into it, its picture read back."""

    def __init__(self, display, session):
        self.display, self.session = display, session
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            found = display.run("xdotool", "search", "--onlyvisible", "--class", "dosbox", check=False)
            ids = found.stdout.split()
            if ids:
                self.id = ids[-1].decode()
                break
            if session.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("the DOSBox window never appeared")
            time.sleep(POLL_SECONDS)
        display.run("xdotool", "windowfocus", "--sync", self.id)

    def key(self, name="k"):
        """Types one key into the focused window, as a real keyboard would (XTEST)."""
        self.display.run("xdotool", "windowfocus", "--sync", self.id)
        self.display.run("xdotool", "key", name)

    def picture(self):
        """The window's pixels as (width, height, rows of PC colour numbers, -1 for others)."""
        shot = self.display.run("import", "-window", self.id, "-depth", "8", "ppm:-").stdout
        magic, size, maxval, pixels = shot.split(b"\n", 3)
        width, height = map(int, size.split())
        if magic != b"P6" or maxval != b"255":
            raise AssertionError("unexpected screenshot format")
        rows = []
        for y in range(height):
            line = pixels[y * width * 3:(y + 1) * width * 3]
            rows.append([COLOUR_OF_RGB.get(line[i:i + 3], -1) for i in range(0, width * 3, 3)])
        return width, height, rows


def load_font(path, height):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + height] for i in range(0, len(data), height)]


def cell_pixels(picture, row, column, cell_height, lines):
    """The colours of one cell's pixels, cell_height lines of 8, from a picture whose
    display lines are each shown as picture height / lines window rows."""
    width, height, rows = picture
    sx, sy = width // 640, height // lines
    top = (row - 1) * cell_height
    left = (column - 1) * 8
    return [[rows[(top + y) * sy][(left + x) * sx] for x in range(8)] for y in range(cell_height)]


def glyph_matches(pixels, glyph, colours):
    """A cell shows the glyph when exactly its set bits are lit, each in one of colours; with
    no glyph, when every lit pixel is in one of colours."""
    if glyph is None:
        return all(p == 0 or p in colours for line in pixels for p in line)
    for y, bits in enumerate(glyph):
        for x in range(8):
            p = pixels[y][x]
            if bits & (0x80 >> x):
                if p not in colours:
                    return False
            elif p != 0:
                return False
    return True


def row_text(picture, row, font, cell_height, lines):
    """Reads a row of the picture back as text, a glyph in any colour a character; a cell
    that shows no glyph of font reads as "?"."""
    text = ""
    for c in range(1, 81):
        pixels = cell_pixels(picture, row, c, cell_height, lines)
        lit = {p for line in pixels for p in line if p}
        ch = next((chr(n) for n in range(32, 128) if glyph_matches(pixels, font[n], lit)), "?")
        text += ch
    return text


def picture_mismatches(picture, screen, font, cell_height, lines, allow=None):
    """Rows whose cells do not show what the model holds: each character's glyph lit in its
    colour on black. allow(row, column) may give other (character, colours) choices for a
    cell (character None: any pixels in those colours), or a set of colours for the
    model's character."""
    width, height, _ = picture
    if width % 640 or height % lines or width // 640 == 0 or height // lines == 0:
        return [f"the window is {width} x {height}, not a multiple of 640 x {lines}"]
    rows = []
    for r in range(1, 26):
        text, colours = screen["text"][r - 1], screen["colours"][r - 1]
        bad, seen = [], set()
        for c in range(1, 81):
            pixels = cell_pixels(picture, r, c, cell_height, lines)
            seen.update(p for line in pixels for p in line if p)
            choices = [(text[c - 1], {int(colours[c - 1], 16)})]
            if allow:
                extra = allow(r, c)
                if isinstance(extra, set):
                    choices = [(text[c - 1], extra)]
                elif extra:
                    choices += extra
            if not any(glyph_matches(pixels, None if ch is None else font[ord(ch)], cols) for ch, cols in choices):
                bad.append(c)
        if bad:
            rows.append(f"row {r} columns {bad[0]}-{bad[-1]}: want {text.rstrip()!r} in colours "
                        f"{colours.rstrip('0')}, the picture shows colours {sorted(seen)}")
    return rows


def wait_for_picture(window, check, what):
    """Polls screenshots until check(picture) gives no mismatches; fails with the last ones."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        picture = window.picture()
        problems = check(picture)
        if not problems:
            if SHOTS_DIR:
                name = "".join(ch if ch.isalnum() else "-" for ch in what)
                window.display.run("import", "-window", window.id, os.path.join(SHOTS_DIR, f"{window.session.label}-{name}.png"))
            return picture
        if time.monotonic() > deadline or window.session.process.poll() is not None:
            raise AssertionError(f"the window never showed {what}:\n" + "\n".join(problems))
        time.sleep(POLL_SECONDS)
