"""The listing (--list): the same messages as the interactive run, in the same order,
one line each on standard output with no terminal; a reader that goes early; a write
that fails."""
import os
import resource
import signal
import subprocess
import unittest

from support import proc
from support.messages import SEABIOS, expected_messages
from support.screens import model_rows, report
from support.tmux import PaneTest, program
from support.waits import wait_until

# Messages at the edges of the rules, each with the bytes that end its run.
EDGES = {
    0x0000: b"At the very start\0",
    0x0100: b"  spaced out, front and back  \0",
    0x0200: b"Seventy-nine? no: " + b"w" * 10 + b"\0",  # rejected: '-' and ':'
    0x0300: (b"a" * 4 + b" ") * 15 + b"abcd\0",  # 79 characters
    0x0400: (b"b" * 4 + b" ") * 16 + b"\0",  # 80 characters
    0x0500: (b"c" * 4 + b" ") * 20 + b"\0",  # 100 characters
    0x0600: b"d" * 101 + b"!" + b"after a dropped run of 101\0",
    0x0700: b"x" * 150 + b"\0",  # 101 dropped, one skipped, 48 left with no space: none
    0x0800: b"[zebra] (yes), 'quoted' / `back`; <=>?\0",
    0x0900: b"\x7bbrace\x7d ends runs: no\0",
    0x0A00: b"tab\tbroken text over\r\nlines of words\0",
}
END_TEXT = b"the run that the segment's end closes"
# SeaBIOS's bios.bin is 128 KB, of which segment F000 is the last 64 KB.
SEABIOS_NOTICE = "quenchip: searched only the last 64 KB of the ROM image (128 KB), where a PC maps its ROM at F0000-FFFFF\n"


def listing(*args, stdout=subprocess.PIPE, preexec_fn=None):
    """Runs quenchip with args and no terminal at all: no TERM, input from /dev/null."""
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    return subprocess.run([program("quenchip"), *args], stdout=stdout, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, env=env, timeout=30, preexec_fn=preexec_fn)


def parse(stdout):
    """(segment, offset, length, text) of each line of a listing."""
    out = []
    for line in stdout.decode("ascii").split("\n")[:-1]:
        place, length, text = line.split("\t")
        segment, offset = place.split(":")
        out.append((segment, offset, int(length), text))
    return out


def report_on(screen, prefix):
    """(offset, length, text) of the report on the screen, spaces at either end kept:
    the length row says how many of the text rows' cells are the text."""
    location = screen.text(5)
    assert location.startswith(prefix) and location.endswith("***"), location
    offset = int(location[len(prefix):-3], 16)
    length_row = next(r for r in (11, 12, 13) if screen.text(r) == "Length is:")
    length = int(screen.text(length_row + 1))
    cells = lambda row: "".join(c.ch for c in screen.rows[row - 1])  # noqa: E731
    text = cells(9)[1:1 + length] if length_row == 11 else (cells(10) + cells(11))[:length]
    return offset, length, text


class ListingTest(PaneTest):
    def edges_rom(self):
        messages = dict(EDGES)
        messages[0x10000 - len(END_TEXT)] = END_TEXT
        return self.images.rom(messages)

    def interactive_reports(self, rom, listed):
        """The reports of the interactive run over rom, read off the screen cell by cell,
        each once it is shown whole as listed says it should be, and then the completion
        screen. A capture may catch a frame half written: the clearing after a key blanks
        row 5 before "Press a key", and a report's rows come one write at a time. So each
        report is waited for down to its last row; one that the run does not show times out."""
        reports = []
        pane = self.pane([program("quenchip"), "--rom", rom])
        self.wait_for_title(pane)
        pane.keys("Enter")
        for _, offset, _, text in listed:
            rows = model_rows(report("quenchip", int(offset, 16), text))
            screen = pane.wait_for(lambda s: all(s.text(row) == rows[row - 1][0] for row in range(2, 26)),
                                   f"the report of {text!r} at F000:{offset}")
            reports.append(report_on(screen, "***F000:"))
            pane.keys("Enter")
        pane.wait_for_text(2, "ROMBIOS Scan Complete.")
        self.assert_ended(pane)
        return reports

    def test_the_listing_is_what_the_interactive_run_reports(self):
        rom = self.edges_rom()
        listed = listing("--list", "--rom", rom)
        self.assertEqual((listed.returncode, listed.stderr), (0, b""))
        lines = parse(listed.stdout)
        self.assertEqual({segment for segment, *_ in lines}, {"F000"})
        for _, offset, _, _ in lines:
            self.assertRegex(offset, "^[0-9A-F]{4}$")
        shown = self.interactive_reports(rom, lines)
        self.assertEqual([(int(offset, 16), length, text) for _, offset, length, text in lines], shown)
        # The fixture's edges are all there: front and back spaces, 79, 80 and 100
        # characters, the piece after a dropped run, the run the segment's end closes.
        self.assertEqual([length for _, length, _ in shown], [17, 30, 79, 80, 100, 26, 38, 16, 14, 37])
        self.assertEqual(shown[1][2], "  spaced out, front and back  ")
        self.assertEqual(shown[-1][2], END_TEXT.decode())

    def test_listings_of_seabios_and_of_a_dump_follow_the_rules(self):
        with open(SEABIOS, "rb") as f:
            segment = f.read()[-0x10000:]
        dump = self.images.dump({0x10: b"Above the first megabyte\0", 0xFFF0: b"last ones here\0"}, 0xFFFF)
        with open(dump, "rb") as f:
            high = f.read()[0xFFFF0:0xFFFF0 + 0x10000]
        for name, args, segment_name, data, notice in [("quenchip", ["--rom", SEABIOS], "F000", segment, SEABIOS_NOTICE),
                                                       ("quenlow", ["-l", "--image", dump], "FFFF", high, "")]:
            with self.subTest(name):
                done = subprocess.run([program(name), "--list", *args], capture_output=True,
                                      stdin=subprocess.DEVNULL, timeout=30)
                self.assertEqual((done.returncode, done.stderr.decode()), (0, notice))
                wanted = [(segment_name, f"{offset:04X}", len(text), text) for offset, text in expected_messages(data)]
                self.assertEqual(parse(done.stdout), wanted)
                self.assertGreater(len(wanted), 1)

    def test_nothing_found_is_an_empty_listing(self):
        done = listing("--list", "--rom", self.images.rom({}))
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))

    def test_memory_that_cannot_be_read_is_the_same_report(self):
        missing = os.path.join(self.images.dir, "missing.bin")
        done = listing("--list", "--image", missing)
        self.assertEqual((done.returncode, done.stdout), (1, b""))
        self.assertEqual(done.stderr.decode(), f'quenchip: cannot read memory image "{missing}": No such file or directory\n')

    def test_a_reader_that_goes_after_one_line(self):
        # 10922 messages, about 190 KB of listing: far more than a pipe holds.
        rom = self.images.rom({0: b"ab cd\0" * (0x10000 // 6)})
        for sigpipe, statuses in [(signal.SIG_DFL, (-signal.SIGPIPE, 0)), (signal.SIG_IGN, (0,))]:
            with self.subTest(sigpipe=sigpipe.name):
                lister = subprocess.Popen([program("quenchip"), "--list", "--rom", rom], stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                          preexec_fn=lambda s=sigpipe: signal.signal(signal.SIGPIPE, s))
                first = lister.stdout.readline()
                lister.stdout.close()
                lister.wait(timeout=10)
                self.assertEqual(first, b"F000:0000\t5\tab cd\n")
                self.assertIn(lister.returncode, statuses)
                self.assertEqual(lister.stderr.read(), b"")
                lister.stderr.close()

    def test_a_slow_reader_of_a_non_blocking_output_gets_the_whole_listing(self):
        rom = self.images.rom({0: b"ab cd\0" * (0x10000 // 6)})
        whole = listing("--list", "--rom", rom)
        self.assertEqual(whole.returncode, 0)
        reading, writing = os.pipe()
        os.set_blocking(writing, False)
        lister = subprocess.Popen([program("quenchip"), "--list", "--rom", rom], stdout=writing,
                                  stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        os.close(writing)
        self.addCleanup(lambda: (lister.kill(), lister.wait(), lister.stderr.close()))
        with open(reading, "rb") as out:
            # Read only once the pipe is full and the program waits for room (or has ended).
            wait_until(lambda: lister.poll() is not None or proc.sleeps_in_poll(lister.pid), "the program to wait")
            got = out.read()
        self.assertEqual((lister.wait(timeout=10), lister.stderr.read()), (0, b""))
        self.assertEqual(got, whole.stdout)

    def test_a_write_that_fails_is_a_report_and_status_1(self):
        """A full disk, and a file that reaches the size limit (ulimit -f): the write's
        error is reported, not a SIGXFSZ that would end the program with the file cut."""
        limited = os.path.join(self.images.dir, "limited.txt")
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))  # noqa: E731
        for target, preexec, why in [("/dev/full", None, "No space left on device"),
                                     (limited, limit, "File too large")]:
            for args, before in ((["--list", "--rom", SEABIOS], SEABIOS_NOTICE), (["--help"], ""), (["--version"], "")):
                with self.subTest(target=target, args=args), open(target, "wb") as out:
                    done = listing(*args, stdout=out, preexec_fn=preexec)
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stderr.decode(), f"{before}quenchip: cannot write to standard output: {why}\n")


if __name__ == "__main__":
    unittest.main()
