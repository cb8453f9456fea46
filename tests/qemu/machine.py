"""The DOS programs on QEMU's real firmware: a floppy image with the boot loader
(targets/web/boot/loader.asm), its configuration and a .COM program; QEMU started headless with its
monitor (QMP) on a private socket; keys typed with send-key, pictures taken with
screendump, memory read with pmemsave; the loader's info block read back; the exit status
from the isa-debug-exit device.

Run as a command, it only writes a floppy image, to boot in a QEMU window:
    python3 tests/qemu/machine.py [--a20 on|off] [--mode HEX] PROGRAM.COM FLOPPY.IMG"""
import argparse
import contextlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import types

from support import cleanup, picture, qemu_monitor
from support.dos import com_file
from support.waits import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))

LOADER = os.environ.get("QUENLIX_QEMU_LOADER", os.path.join(HERE, "..", "..", "build", "dev", "tests", "qemu",
                                                             "loader-test.bin"))
QEMU = os.environ.get("QUENLIX_QEMU", "qemu-system-i386")
WAIT_SECONDS = float(os.environ.get("QUENLIX_QEMU_WAIT", "30"))
# The code that starts a program in 80 x 50 text (rows50.asm), put before it.
ROWS50 = os.environ.get("QUENLIX_ROWS50", "")
POLL_SECONDS = 0.01

LAYOUT_TABLE = os.path.join(HERE, "..", "..", "targets", "web", "boot", "layout.txt")


def read_layout(path):
    """The loader's layouts (layout.txt, which loader.asm and the page are made from): each
    NAME VALUE line as a name of a number or, for a quoted value, of bytes."""
    found = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            value = words[1]
            found[words[0]] = value.strip('"').encode() if value.startswith('"') else int(value, 0)
    return found


layout = types.SimpleNamespace(**read_layout(LAYOUT_TABLE))
STATE_RUNNING, STATE_ENDED, STATE_FAULT = layout.STATE_RUNNING, layout.STATE_ENDED, layout.STATE_FAULT
FAULT_STATUS, MAX_BLOCKS = layout.FAULT_STATUS, layout.MAX_BLOCKS
STATES = {0: "not started", layout.STATE_LOADING: "loading", STATE_RUNNING: "running", STATE_ENDED: "ended",
          STATE_FAULT: "fault"}

# The standard palette as QEMU's VGA shows it: the BIOS loads the DAC with the EGA's 6-bit
# levels 00h, 15h, 2Ah and 3Fh, which QEMU widens to 8 bits by repeating the lowest bit.
LEVELS = {0x00: 0x00, 0x15: 0x57, 0x2A: 0xA8, 0x3F: 0xFF}
EGA_LEVELS = [(0x00, 0x00, 0x00), (0x00, 0x00, 0x2A), (0x00, 0x2A, 0x00), (0x00, 0x2A, 0x2A),
              (0x2A, 0x00, 0x00), (0x2A, 0x00, 0x2A), (0x2A, 0x15, 0x00), (0x2A, 0x2A, 0x2A),
              (0x15, 0x15, 0x15), (0x15, 0x15, 0x3F), (0x15, 0x3F, 0x15), (0x15, 0x3F, 0x3F),
              (0x3F, 0x15, 0x15), (0x3F, 0x15, 0x3F), (0x3F, 0x3F, 0x15), (0x3F, 0x3F, 0x3F)]
COLOUR_OF_RGB = {bytes(LEVELS[v] for v in rgb): n for n, rgb in enumerate(EGA_LEVELS)}

# Where the BIOS keeps the video state (its data area) and the colour text screen.
BDA_MODE, BDA_CURSOR, BDA_CURSOR_SHAPE, BDA_ROWS_LESS_1, BDA_CHAR_HEIGHT = 0x449, 0x450, 0x460, 0x484, 0x485
TEXT_SCREEN = 0xB8000


def field(data, at, kind):
    """The little-endian number of struct kind kind at offset at of data."""
    return struct.unpack_from("<" + kind, data, at)[0]


def poll_stamp(data, at):
    return field(data, at + layout.POLL_COUNTER, "Q"), field(data, at + layout.POLL_IRQ_TICKS, "Q")


class Info:
    """The loader's info block: how far it got, the program's exit status, the A20 line
    and video mode the program started with, key polls and waits, the fonts' addresses."""

    def __init__(self, data):
        L = layout
        magic = L.INFO_MAGIC_TEXT
        self.started = data[L.INFO_MAGIC:L.INFO_MAGIC + len(magic)] == magic
        self.state, self.status, self.a20, self.mode = (data[at] for at in (L.INFO_STATE, L.INFO_STATUS, L.INFO_A20,
                                                                            L.INFO_MODE))
        self.polls, self.waits = field(data, L.INFO_POLLS, "I"), field(data, L.INFO_WAITS, "I")
        self.fonts = {height: struct.unpack_from("<HH", data, at)  # offset, segment
                      for height, at in ((8, L.INFO_FONT8), (14, L.INFO_FONT14), (16, L.INFO_FONT16))}
        self.unserved = field(data, L.INFO_UNSERVED, "H")
        self.video_ticks, self.irq_ticks = field(data, L.INFO_VIDEO_TICKS, "Q"), field(data, L.INFO_IRQ_TICKS, "Q")
        self.video_calls, self.logged = field(data, L.INFO_VIDEO_CALLS, "I"), field(data, L.INFO_LOGGED, "I")
        # With the video log on: the ticks of one call through the loader's hook to a bare
        # IRET, and the part of them the hook counts as inside the call.
        self.probe, self.probe_inside = field(data, L.INFO_PROBE, "I"), field(data, L.INFO_PROBE_IN, "I")
        # The counter, and the interrupts' ticks so far, at the first and the latest key poll.
        self.first_poll, self.first_poll_irq = poll_stamp(data, L.INFO_POLL_FIRST)
        self.last_poll, self.last_poll_irq = poll_stamp(data, L.INFO_POLL_LAST)

    def font_address(self, height):
        offset, segment = self.fonts[height]
        return segment * 16 + offset

    def __str__(self):
        return (f"loader {STATES.get(self.state, self.state)}, {self.polls} key polls, {self.waits} key waits, "
                f"exit status {self.status}")


class Record:
    """One key wait (or the program's end): the time stamp counter at the call and at its
    return, with the totals of video BIOS and interrupt ticks and of video calls so far."""

    def __init__(self, data, offset):
        L = layout
        self.called, self.returned = field(data, offset + L.REC_CALLED, "Q"), field(data, offset + L.REC_RETURNED, "Q")
        self.video_ticks = field(data, offset + L.REC_VIDEO_TICKS, "Q")
        self.irq_ticks = field(data, offset + L.REC_IRQ_TICKS, "Q")
        self.video_calls, self.logged = field(data, offset + L.REC_VIDEO_CALLS, "I"), field(data, offset + L.REC_LOGGED, "I")
        self.key = field(data, offset + L.REC_KEY, "H")


class VideoCall:
    """One logged int 10h call: the counter at the call, its ticks inside, AX and DX."""

    def __init__(self, data, offset):
        L = layout
        self.called, self.ticks = field(data, offset + L.LOG_CALLED, "Q"), field(data, offset + L.LOG_TICKS, "I")
        self.ax, self.dx = field(data, offset + L.LOG_AX, "H"), field(data, offset + L.LOG_DX, "H")


def floppy(loader, program, a20=None, mode=None, plants=(), log_video=False):
    """The floppy image's bytes: the loader, its configuration sector, the program and each
    plant (segment, offset, bytes) as blocks that the loader copies into memory."""
    L = layout
    if len(loader) % L.SECTOR_BYTES or len(loader) < L.SECTOR_BYTES:
        raise AssertionError(f"the loader is {len(loader)} bytes, not whole sectors")
    blocks = [(L.PROGRAM_SEG, L.PROGRAM_OFFSET, program), *plants]
    if len(blocks) > MAX_BLOCKS:
        raise AssertionError(f"at most {MAX_BLOCKS - 1} plants")
    flags = (L.FLAG_SET_A20 if a20 is not None else 0) | (L.FLAG_SET_MODE if mode is not None else 0)
    flags |= L.FLAG_LOG_VIDEO if log_video else 0
    config = bytearray(L.SECTOR_BYTES)
    config[L.CFG_MAGIC:L.CFG_MAGIC + len(L.CONFIG_MAGIC)] = L.CONFIG_MAGIC
    struct.pack_into("<H", config, L.CFG_FLAGS, flags)
    config[L.CFG_A20], config[L.CFG_MODE] = 1 if a20 else 0, mode or 0
    struct.pack_into("<H", config, L.CFG_BLOCKS, len(blocks))
    data = b""
    sector = len(loader) // L.SECTOR_BYTES + 1
    for n, (segment, offset, content) in enumerate(blocks):
        if not 0 < len(content) <= 0x10000 - offset:
            raise AssertionError(f"a block of {len(content)} bytes does not fit at {segment:04X}:{offset:04X}")
        entry = L.CFG_BLOCK_TABLE + n * L.BLOCK_ENTRY_BYTES
        for at, value in ((L.BLOCK_SECTOR, sector + len(data) // L.SECTOR_BYTES), (L.BLOCK_LENGTH, len(content)),
                          (L.BLOCK_SEGMENT, segment), (L.BLOCK_OFFSET, offset)):
            struct.pack_into("<H", config, entry + at, value)
        data += content + bytes(-len(content) % L.SECTOR_BYTES)
    image = loader + config + data
    if len(image) > L.FLOPPY_BYTES:
        raise AssertionError("the floppy image is too big")
    return image + bytes(L.FLOPPY_BYTES - len(image))


def loader_bytes():
    if not os.path.isfile(LOADER):
        raise AssertionError(f"the loader is not built (QUENLIX_QEMU_LOADER={LOADER!r})")
    with open(LOADER, "rb") as f:
        return f.read()


def cannot_start():
    """Why QEMU cannot start on this machine at all, or None when it can."""
    return qemu_monitor.cannot_start(QEMU, WAIT_SECONDS)


class Machine:
    """One QEMU run of a program: a PC with SeaBIOS and, unless vga is False, the standard
    VGA with SeaVGABIOS; TCG, never KVM. icount makes the time stamp counter count
    instructions; paced, a number n, also holds the PC to 2**n ns an instruction of the
    host's time, so that a stretch of the program lasts long enough to be typed into."""

    def __init__(self, program, vga=True, a20=None, mode=None, plants=(), log_video=False, icount=False, paced=None,
                 image=None, rows50=False):
        """program names a built .COM; image, when given, is the floppy's bytes instead;
        rows50 starts the program in 80 x 50 text."""
        if image is None:
            with open(com_file(program), "rb") as f:
                code = f.read()
            if rows50:
                if not os.path.isfile(ROWS50):
                    raise AssertionError(f"rows50.asm is not assembled (QUENLIX_ROWS50={ROWS50!r})")
                with open(ROWS50, "rb") as f:
                    code = f.read() + code
            image = floppy(loader_bytes(), code, a20, mode, plants, log_video)
        self.root = tempfile.mkdtemp(prefix="quenlix-qemu-")
        self.closed = False
        self.process = self.log = self.monitor = None
        cleanup.track(self)
        self.path = lambda name: os.path.join(self.root, name)
        with open(self.path("floppy.img"), "wb") as f:
            f.write(image)
        command = [
            QEMU, "-accel", "tcg", "-machine", "pc", "-m", "16", "-nodefaults", "-no-reboot",
            "-display", "none", "-vga", "std" if vga else "none",
            "-drive", f"file={self.path('floppy.img')},format=raw,if=floppy,index=0", "-boot", "order=a",
            "-qmp", f"unix:{self.path('qmp')},server=on,wait=off",
            "-device", f"isa-debug-exit,iobase={layout.DEBUG_EXIT_PORT:#x},iosize=0x04",
            "-chardev", f"file,id=console,path={self.path('console.txt')}",
            "-device", f"isa-debugcon,iobase={layout.DEBUGCON_PORT:#x},chardev=console",
        ]
        if paced is not None:
            command += ["-icount", f"shift={paced},align=on,sleep=on"]
        elif icount:
            command += ["-icount", "shift=0"]
        self.log = open(self.path("qemu.log"), "wb")
        try:
            self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT,
                                            preexec_fn=cleanup.die_with_parent)
            self.monitor = qemu_monitor.Monitor(self.path("qmp"), lambda: self.process.poll() is None, WAIT_SECONDS)
        except BaseException:
            self.close()
            raise

    def close(self):
        """Ends QEMU if it still runs and removes the machine's folder; may be called again."""
        if self.closed:
            return
        self.closed = True
        cleanup.untrack(self)
        if self.monitor is not None:
            self.monitor.close()
        if self.process is not None:
            if self.process.poll() is None:
                self.process.kill()
            self.process.wait()
        if self.log is not None:
            self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def memory(self, address, size):
        """size bytes of physical memory from address, as QEMU's pmemsave reads them."""
        path = self.path("memory.bin")
        self.monitor.command("pmemsave", val=address, size=size, filename=path)
        with open(path, "rb") as f:
            return f.read()

    def info(self):
        return Info(self.memory(layout.INFO_SEG * 16, layout.INFO_BYTES))

    def records(self, count):
        size = layout.RECORD_BYTES
        data = self.memory(layout.INFO_SEG * 16 + layout.RECORDS, count * size)
        return [Record(data, i * size) for i in range(count)]

    def exit_record(self):
        return Record(self.memory(layout.INFO_SEG * 16 + layout.EXIT_RECORD, layout.RECORD_BYTES), 0)

    def video_calls(self, count):
        size = layout.LOG_ENTRY_BYTES
        data = self.memory(layout.LOG_SEG * 16, count * size)
        return [VideoCall(data, i * size) for i in range(count)]

    def console(self):
        """What the loader's console has shown: the program's DOS output and its own reports."""
        try:
            with open(self.path("console.txt"), "rb") as f:
                return f.read().decode("latin-1")
        except FileNotFoundError:
            return ""

    def wait_for(self, ready, what):
        """Polls the info block until ready(info); fails, saying how far things got, when the
        loader stops or the time runs out."""
        def looked():
            if self.process.poll() is not None:
                raise AssertionError(f"QEMU ended (status {self.process.returncode}) before {what}; "
                                     f"console: {self.console()!r}")
            info = self.info()
            if info.state == STATE_FAULT and not ready(info):
                raise AssertionError(f"never {what}: {info}; console: {self.console()!r}")
            return info if ready(info) else None

        return wait_until(looked, what, WAIT_SECONDS, POLL_SECONDS,
                          lambda: f"{self.info()}; console: {self.console()!r}")

    def wait_for_key_wait(self, number, what):
        """Waits until the program makes its key wait number (from 1) and is held there."""
        info = self.wait_for(lambda i: i.waits >= number or i.state != STATE_RUNNING, what)
        if info.state != STATE_RUNNING or info.waits != number:
            raise AssertionError(f"{what}: expected key wait {number}, but {info}")
        return info

    def take_every_key_wait(self, polls=1):
        """Types a key for the title screen, once it has polled the keyboard polls times, and
        one for each key wait after it, each once the program waits, until the program ends;
        returns the info block then."""
        self.wait_for(lambda i: i.polls >= polls, "the title screen")
        self.key()
        waits = 1
        while True:
            info = self.wait_for(lambda i: i.waits > waits or i.state == STATE_ENDED, "a key wait or the end")
            if info.state == STATE_ENDED:
                return info
            waits = info.waits
            self.key()

    def wait_for_picture(self, check, what):
        """Takes screenshots until check(picture) finds no mismatch, and gives that picture;
        fails with the last mismatches. A screen that redraws itself, as the title does
        without pause, may be caught half drawn by any one screenshot."""
        problems = []

        def clean():
            picture = self.screenshot()
            problems[:] = check(picture)
            return None if problems else picture

        return wait_until(clean, what, WAIT_SECONDS, POLL_SECONDS, lambda: "\n".join(problems))

    @contextlib.contextmanager
    def held(self):
        """The PC stopped for the time of the block: keys typed then reach it once it goes on,
        as typed at that instant. Continued after, failing or not."""
        self.monitor.command("stop")
        try:
            yield
        finally:
            self.monitor.command("cont")

    def key(self, *names):
        """Types one key, pressed and released, on the PC's keyboard: Return, or the keys
        named held down together ("ctrl", "pause" is Ctrl-Break)."""
        keys = [{"type": "qcode", "data": name} for name in names or ("ret",)]
        self.monitor.command("send-key", keys=keys)

    def screenshot(self):
        """The display's picture as (width, height, rows of PC colour numbers)."""
        path = self.path("screen.ppm")
        self.monitor.command("screendump", filename=path)
        with open(path, "rb") as f:
            return picture.from_ppm(f.read(), COLOUR_OF_RGB)

    def font(self, info, height, glyphs=128):
        """The first glyphs of the video BIOS's font of the given height, one bytes object
        of height lines each (picture.load_font's form)."""
        data = self.memory(info.font_address(height), glyphs * height)
        return [data[i:i + height] for i in range(0, len(data), height)]

    def text_screen(self):
        return TextScreen(self.memory(0, 0x500), self.memory(TEXT_SCREEN, 4000))

    def exit_status(self):
        """Types the key that the loader holds the ended program's screen for, waits for
        QEMU to end and gives the status the loader reported through isa-debug-exit (QEMU's
        own status is that times two, plus one)."""
        try:
            self.key()
        except (ConnectionError, AssertionError):
            pass  # QEMU may end before it answers
        try:
            code = self.process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError("QEMU did not end after the program")
        if code % 2 == 0:
            raise AssertionError(f"QEMU ended with status {code}, not through isa-debug-exit")
        return code // 2


class TextScreen:
    """The colour text screen as the BIOS data area and video memory hold it: the cells,
    the mode, the cursor and its shape, the rows of text and the character height (the
    interface of the DOS suites' SavedScreen)."""

    def __init__(self, bda, cells):
        self.cells = [[(chr(cells[(r * 80 + c) * 2]), cells[(r * 80 + c) * 2 + 1]) for c in range(80)]
                      for r in range(25)]
        self.mode = bda[BDA_MODE]
        self.cursor = (bda[BDA_CURSOR + 1] + 1, bda[BDA_CURSOR] + 1)
        self.cursor_shape = (bda[BDA_CURSOR_SHAPE + 1], bda[BDA_CURSOR_SHAPE])
        self.rows, self.char_height = bda[BDA_ROWS_LESS_1] + 1, bda[BDA_CHAR_HEIGHT]

    def row_text(self, row):
        return "".join(ch for ch, _ in self.cells[row - 1])

    def cursor_shown(self):
        start, end = self.cursor_shape
        return start & 0x20 == 0 and start <= end


def main():
    parser = argparse.ArgumentParser(description="Writes a floppy image that boots the boot loader into a .COM program.")
    parser.add_argument("program", help="the .COM program, e.g. build/dos/QUENCHIP.COM")
    parser.add_argument("image", help="the 1.44 MB floppy image to write")
    parser.add_argument("--a20", choices=("on", "off"), help="the A20 line the program starts with (default: as the BIOS left it)")
    parser.add_argument("--mode", type=lambda text: int(text, 16), help="a video mode to set first, in hexadecimal")
    options = parser.parse_args()
    try:
        with open(options.program, "rb") as f:
            program = f.read()
        image = floppy(loader_bytes(), program, None if options.a20 is None else options.a20 == "on", options.mode)
    except (OSError, AssertionError) as e:
        sys.exit(f"machine.py: {e}")
    with open(options.image, "wb") as f:
        f.write(image)


if __name__ == "__main__":
    main()
