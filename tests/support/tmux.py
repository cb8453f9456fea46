"""The host programs in a real terminal: a private tmux server per test, keys sent with
send-keys, screens read back with their colours and waited on by polling, and the test
case that the end-to-end suites derive from."""
import fcntl
import os
import re
import shutil
import struct
import subprocess
import tempfile
import termios
import unittest

from support import cleanup, proc
from support.screens import model_rows, report
from support.waits import wait_until

BIN_DIR = os.environ.get("QUENLIX_BIN_DIR", "")
RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pane_runner.py")
POLL_SECONDS = 0.05
WAIT_SECONDS = float(os.environ.get("QUENLIX_E2E_WAIT", "10"))

# PC colour numbers by name from the terminal's: ANSI orders the eight base colours
# black, red, green, yellow, blue, magenta, cyan, white; the PC black, blue, green,
# cyan, red, magenta, brown, grey. The mapping is its own inverse.
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def program(name):
    """The built program's path (QUENLIX_BIN_DIR names the folder)."""
    path = os.path.join(BIN_DIR, name)
    if not os.access(path, os.X_OK):
        raise AssertionError(f"{path} is not built (set QUENLIX_BIN_DIR to the build's bin folder)")
    return path


class Cell:
    __slots__ = ("ch", "fg", "bg", "bold")

    def __init__(self, ch, fg, bg, bold):
        self.ch, self.fg, self.bg, self.bold = ch, fg, bg, bold

    def pc_colour(self, colours):
        """The PC colour this cell's foreground shows, or None when the terminal could not
        show a PC colour that way (a bright colour by number on an 8-colour terminal,
        bold on a 16-colour one, the terminal's default colour)."""
        if self.fg is None:
            return None
        if colours >= 16:
            if self.bold or self.fg > 15:
                return None
            return PC_OF_ANSI[self.fg & 7] + (self.fg & 8)
        if self.fg > 7:
            return None
        return PC_OF_ANSI[self.fg] + (8 if self.bold else 0)


class Screen:
    """A captured pane: rows of cells, read from capture-pane -e with the SGR state
    carried from cell to cell and line to line."""

    SGR = re.compile(r"\x1b\[([0-9;:]*)m")

    def __init__(self, text, width, height):
        self.width, self.height = width, height
        self.rows = []
        fg = bg = None
        bold = False
        for line in text.split("\n")[:height]:
            row = []
            pos = 0
            while pos < len(line):
                m = self.SGR.match(line, pos)
                if m:
                    fg, bg, bold = self._apply(m.group(1), fg, bg, bold)
                    pos = m.end()
                    continue
                if line[pos] == "\x1b":  # any other sequence: skip it
                    end = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]").match(line, pos)
                    pos = end.end() if end else pos + 1
                    continue
                row.append(Cell(line[pos], fg, bg, bold))
                pos += 1
            row += [Cell(" ", None, None, False) for _ in range(width - len(row))]
            self.rows.append(row[:width])
        while len(self.rows) < height:
            self.rows.append([Cell(" ", None, None, False) for _ in range(width)])

    @staticmethod
    def _apply(params, fg, bg, bold):
        codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                fg, bg, bold = None, None, False
            elif c == 1:
                bold = True
            elif c == 22:
                bold = False
            elif 30 <= c <= 37 or 90 <= c <= 97:
                fg = c % 10 + (8 if c >= 90 else 0)
            elif c == 39:
                fg = None
            elif 40 <= c <= 47 or 100 <= c <= 107:
                bg = c % 10 + (8 if c >= 100 else 0)
            elif c == 49:
                bg = None
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if c == 38:
                    fg = codes[i + 2]
                else:
                    bg = codes[i + 2]
                i += 2
            i += 1
        return fg, bg, bold

    def text(self, row):
        """Row (from 1) as text, trailing spaces dropped."""
        return "".join(c.ch for c in self.rows[row - 1]).rstrip()

    def all_text(self):
        return "\n".join(self.text(r) for r in range(1, self.height + 1))

    def colours(self, row, colours=16):
        """A hexadecimal PC colour digit for each visible character of the row, a space
        for each space; '?' where the colour is none the PC palette shows that way."""
        out = []
        for cell in self.rows[row - 1]:
            if cell.ch == " ":
                out.append(" ")
            else:
                pc = cell.pc_colour(colours)
                out.append("?" if pc is None else "0123456789ABCDEF"[pc])
        return "".join(out).rstrip()

    def backgrounds(self, row):
        """The background numbers of the row's visible characters."""
        return {cell.bg for cell in self.rows[row - 1] if cell.ch != " "}


class Pane:
    """One program run in a tmux pane of its own server. The methods below are the whole
    interface: tests reach tmux only through them."""

    TARGET = "e2e"  # the session, and so its active pane: the program's

    def __init__(self, argv, term="tmux-256color", width=80, height=25, say=False,
                 stdin_null=False, stdout_file=False, stderr_file=True):
        if shutil.which("tmux") is None:
            raise AssertionError("tmux is not installed (Debian package tmux)")
        # The server's socket is in the pane's own folder, which close removes: tmux
        # leaves its socket behind when its server ends.
        self.dir = tempfile.mkdtemp(prefix="quenlix-e2e-")
        self.socket = os.path.join(self.dir, "tmux")
        self.processes = []  # handles on the server, the runner and what runs under it
        self.runner = None
        self.closed = False
        cleanup.track(self)
        self.status_path = os.path.join(self.dir, "status")
        self.stderr_path = os.path.join(self.dir, "stderr")
        self.stdout_path = os.path.join(self.dir, "stdout")
        self.width, self.height = width, height
        options = []
        if say:
            options.append("--say")
        if stdin_null:
            options.append("--stdin-null")
        if stdout_file:
            options += ["--stdout", self.stdout_path]
        if stderr_file:
            options += ["--stderr", self.stderr_path]
        command = ["env", f"TERM={term}", "python3", RUNNER, self.status_path, *options, "--", *argv]
        try:
            self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-s", self.TARGET, "--", *command)
            self.processes.append(cleanup.watch(int(self.state("pid"))))
            self.runner = int(self.state("pane_pid"))
            self.processes.append(cleanup.watch(self.runner))
        except BaseException:
            self.close()
            raise

    def _tmux(self, *args, check=True, seconds=30):
        # Outside any tmux the tests may be run from: TMUX names that one's server.
        env = {k: v for k, v in os.environ.items() if k != "TMUX"}
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                              capture_output=True, text=True, check=check, env=env, timeout=seconds)

    def close(self):
        """Ends the server and every process of the pane, the program's too if it still
        runs (killed if it outlives its terminal by seconds), and removes the pane's folder
        with the server's socket; may be called again."""
        if self.closed:
            return
        self.closed = True
        cleanup.untrack(self)
        # The runner's descendants, the program among them, while they can still be found.
        if self.runner is not None:
            self.processes += [cleanup.watch(pid) for pid in proc.descendants(self.runner)]
        try:
            self._tmux("kill-server", check=False, seconds=5)
        except subprocess.TimeoutExpired:
            pass  # a server stopped (SIGSTOP) answers nothing: it is killed below
        for handle in self.processes:
            cleanup.end_process(handle)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def capture(self, trailing_blanks=False):
        """The pane's screen as it is now, at the pane's size. With trailing_blanks, the
        blank cells at each row's end come with their colours too: a capture (-N) gives the
        cells written there but leaves out those that were erased rather than written, so in
        each row that comes short of the pane's width a space is first written in its last
        column behind the program's back, in one write that no frame of the program's splits,
        its cursor and attributes saved and put back around it."""
        width, height = self._size()
        if not trailing_blanks:
            return Screen(self._tmux("capture-pane", "-p", "-e", "-t", self.TARGET).stdout, width, height)
        written = self._capture_written()
        short = [row for row, length in enumerate(self._lengths(written, height), 1) if length < width]
        if not short:
            return Screen(written, width, height)
        marks = "\x1b7" + "".join(f"\x1b[{row};{width}H " for row in short) + "\x1b8"
        terminal = os.open(self.state("pane_tty"), os.O_WRONLY | os.O_NOCTTY)
        try:
            os.write(terminal, marks.encode())
        finally:
            os.close(terminal)

        def every_cell():
            out = self._capture_written()
            return out if all(length >= width for length in self._lengths(out, height)) else None

        return Screen(wait_until(every_cell, "the marks at the rows' ends", WAIT_SECONDS, POLL_SECONDS), width, height)

    def capture_written(self):
        """The pane's screen with the blank cells that the program wrote at each row's end in
        their colours, and those it erased rather than wrote as blank cells of no colour: a
        capture (-N) leaves the erased ones out."""
        width, height = self._size()
        return Screen(self._capture_written(), width, height)

    def _capture_written(self):
        return self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.TARGET).stdout

    @staticmethod
    def _lengths(captured, height):
        """The number of cells in each of a capture's rows."""
        rows = [Screen.SGR.sub("", line) for line in captured.split("\n")[:height]]
        return [len(row) for row in rows] + [0] * (height - len(rows))

    def _size(self):
        size = self._tmux("display", "-p", "-t", self.TARGET, "#{pane_width} #{pane_height}").stdout.split()
        return int(size[0]), int(size[1])

    def lines(self):
        """The pane's text as the program wrote its lines: the rows that the terminal
        wrapped at its edge joined again (capture-pane -J), trailing spaces dropped."""
        out = self._tmux("capture-pane", "-p", "-J", "-t", self.TARGET).stdout
        return [line.rstrip() for line in out.rstrip("\n").split("\n")]

    def state(self, name):
        """The value of one of tmux's format variables for the pane: alternate_on,
        cursor_flag, pane_pid; pid and socket_path of the server."""
        return self._tmux("display", "-p", "-t", self.TARGET, "#{" + name + "}").stdout.strip()

    def wait_for(self, predicate, what, seconds=WAIT_SECONDS):
        """Polls the screen until predicate(screen) holds, and gives that screen; fails naming
        what it waited for."""
        def shown():
            screen = self.capture()
            return screen if predicate(screen) else None

        return wait_until(shown, what, seconds, POLL_SECONDS, self._shows)

    def _shows(self):
        return f"the screen shows:\n{self.capture().all_text()}\nstderr: {self.stderr()!r}"

    def wait_for_text(self, row, text, seconds=WAIT_SECONDS):
        return self.wait_for(lambda s: s.text(row) == text, f"row {row} to read {text!r}", seconds)

    def keys(self, *keys):
        """Types the keys, by tmux's key names ("x", "Enter", "Up", "C-c", "M-x"), in order."""
        self._tmux("send-keys", "-t", self.TARGET, *keys)

    def send_bytes(self, data):
        """Types data as the terminal's own bytes, raw (send-keys -H): what a terminal sends
        for a key, or as an answer, however it spells it."""
        self._tmux("send-keys", "-t", self.TARGET, "-H", *(f"{b:02x}" for b in data))

    def unread_input(self):
        """How many of the bytes typed into the pane its program has not read yet."""
        terminal = os.open(self.state("pane_tty"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return struct.unpack("i", fcntl.ioctl(terminal, termios.FIONREAD, b"\0\0\0\0"))[0]
        finally:
            os.close(terminal)

    def set_size_behind_tmux(self, rows, columns):
        """Sets the size of the pane's terminal as stty does (TIOCSWINSZ), which tmux does not
        see: up to 65535 rows and columns, which no tmux window has."""
        terminal = os.open(self.state("pane_tty"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        finally:
            os.close(terminal)

    def keys_repeated(self, count, *keys):
        """Types the keys count times over, all in one go (send-keys -N): a burst no
        program could keep up with, queued before it reads the first."""
        self._tmux("send-keys", "-t", self.TARGET, "-N", str(count), *keys)

    def resize(self, width, height):
        """Gives the window, and so the program's pane, a new size."""
        self._tmux("resize-window", "-t", self.TARGET, "-x", str(width), "-y", str(height))

    def split(self, command):
        """Splits the window to run command in a new pane beside the program's, which keeps
        the focus and narrows; gives the new pane's id for kill_pane."""
        return self._tmux("split-window", "-d", "-h", "-t", self.TARGET, "-P", "-F", "#{pane_id}",
                          command).stdout.strip()

    def kill_pane(self, pane_id=None):
        """Kills a pane made by split, the program's pane growing back; with no id, the
        program's own pane: its terminal closes under it."""
        self._tmux("kill-pane", "-t", pane_id or self.TARGET)

    def kill_server(self):
        """Ends the tmux server at once, with every terminal it holds; unlike close, fails
        if there was none and keeps the folder of the run."""
        self._tmux("kill-server")

    def pipe_output(self, command):
        """From now on, what the program writes to the pane also goes to the standard
        input of command, run by the shell (pipe-pane -O)."""
        self._tmux("pipe-pane", "-O", "-t", self.TARGET, command)

    def stop_piping(self):
        """Closes the pipe of pipe_output: its command reads the end of its input."""
        self._tmux("pipe-pane", "-t", self.TARGET)

    def ending(self):
        """How the program ended, as ended gives it, or None while it runs; never waits."""
        try:
            with open(self.status_path) as f:
                ended, modes = f.read().split("\n")[:2]
        except FileNotFoundError:
            return None
        return ended, modes

    def ended(self, seconds=WAIT_SECONDS):
        """How the program ended ("exit N" or "signal N") and whether the terminal's modes
        are as before it ran ("modes restored" or "modes changed"); waits for the end."""
        return wait_until(self.ending, "the program's end", seconds, POLL_SECONDS, self._shows)

    def stderr(self):
        """What the program wrote to standard error so far (with stderr_file)."""
        try:
            with open(self.stderr_path) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def program_pid(self):
        """The program's process, the runner's only child, for signals and /proc."""
        runner = int(self.state("pane_pid"))
        return wait_until(lambda: proc.children(runner), "the program to start", WAIT_SECONDS, POLL_SECONDS)[0]


class Images:
    """Small memory images that a test writes: ROMs placed below 1 MB and raw dumps."""

    def __init__(self):
        self.folder = cleanup.Folder("quenlix-images-")
        self.dir = self.folder.path

    def close(self):
        self.folder.close()

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def rom(self, messages, size=0x10000, name="rom.bin"):
        """A ROM image of size bytes, zero but for messages {offset in the ROM's last 64 KB: bytes};
        as --rom places it, offset o is F000:o."""
        data = bytearray(size)
        for offset, text in messages.items():
            at = size - 0x10000 + offset
            data[at:at + len(text)] = text
        return self.write(name, bytes(data))

    def dump(self, messages, segment, size=0x110000, name="dump.bin"):
        """A raw dump of physical memory from address 0, zero but for messages
        {offset in segment: bytes}."""
        data = bytearray(size)
        for offset, text in messages.items():
            at = segment * 16 + offset
            data[at:at + len(text)] = text
        return self.write(name, bytes(data))


class PaneTest(unittest.TestCase):
    """A test of the programs in panes: a folder of images and the panes made by pane(),
    all removed after the test, and the checks that every suite makes."""

    def setUp(self):
        self.images = Images()
        self.addCleanup(self.images.close)

    def pane(self, argv, **options):
        """A Pane running argv (options as Pane takes them), closed after the test."""
        pane = Pane(argv, **options)
        self.addCleanup(pane.close)
        return pane

    @staticmethod
    def wait_for_title(pane, seconds=WAIT_SECONDS):
        """Waits until the title screen is drawn to its last line, the credit on row 25
        under "Press a key..." (a frame comes one row at a time), or "Press a key..." where
        the terminal has 24 rows; gives that screen."""
        return pane.wait_for(lambda s: s.text(24) == "Press a key..." and (s.height < 25 or s.text(25) != ""),
                             "the title screen", seconds)

    @staticmethod
    def wait_for_report(pane, text, seconds=WAIT_SECONDS):
        """Waits until the report of text is drawn from its text to its last line, "Press a
        key". Rows a report shows as the one before did are not sent again, and a capture
        may catch a frame half written, so every row under the text is waited for too."""
        rows = model_rows(report("quenchip", 0, text))
        return pane.wait_for(lambda s: all(s.text(r) == rows[r - 1][0] for r in range(9, min(s.height, len(rows)) + 1)),
                             f"the report of {text!r}", seconds)

    def assert_ended(self, pane, ending="exit 0", seconds=WAIT_SECONDS):
        """Waits for the program's end, which must be ending ("exit N", "signal N") with the
        terminal's modes as they were before it ran."""
        self.assertEqual(pane.ended(seconds), (ending, "modes restored"))

    def assert_running(self, pane):
        """The program has not ended (a key or a resize ended no wait it should not have)."""
        self.assertIsNone(pane.ending(), "the program has ended")

    def assert_terminal_taken(self, pane):
        """The terminal as the programs keep it while they run: the alternate screen, no cursor."""
        self.assertEqual(pane.state("alternate_on"), "1", "alternate screen")
        self.assertEqual(pane.state("cursor_flag"), "0", "cursor hidden")

    def assert_terminal_as_found(self, pane):
        """The terminal as the programs leave it: the normal screen, the cursor shown."""
        self.assertEqual(pane.state("alternate_on"), "0", "normal screen")
        self.assertEqual(pane.state("cursor_flag"), "1", "cursor shown")

    def assert_same_screen(self, screen, before):
        """Every row of screen as it was in before, text and colours."""
        for row in range(1, before.height + 1):
            self.assertEqual(screen.text(row), before.text(row), f"row {row}")
            self.assertEqual(screen.colours(row), before.colours(row), f"colours of row {row}")
