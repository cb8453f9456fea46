"""Where the searched bytes come from: a source that covers only part of the segment, or
a ROM larger than it, is said once on standard error (before the listing's first line,
under the completion screen after a run) and the run goes on with status 0; standard
input, pipes, process substitution, FIFOs and files whose reported size is not their
content are read to their end, a ROM stream bounded, a ROM in a regular file read only
at its end; a terminal is refused; an interactive run whose image is standard input
reads its keys from the controlling terminal, and one whose image has not come says on
the terminal that it waits."""
import os
import signal
import subprocess
import unittest

from support import proc
from support.messages import SEABIOS
from support.tmux import PaneTest, program
from test_listing import parse

KB, MB = 0x400, 0x100000
MESSAGE = b"Found in the segment"
ROM_NOTICE = "where a PC maps its ROM"


def run(argv, **options):
    """argv's run with no terminal: input from /dev/null unless given, output captured."""
    options = {"stdin": subprocess.DEVNULL, "stdout": subprocess.PIPE, "stderr": subprocess.PIPE, **options}
    return subprocess.run(argv, timeout=60, **options)


def shell(command, **options):
    """command run by bash (for pipes, redirections and process substitution)."""
    return run(["bash", "-c", command], **options)


class NoticeTest(PaneTest):
    def test_a_partial_source_is_said_once_before_the_listing(self):
        cases = [
            # The first megabyte as dd reads it: quenlow gets 16 bytes of its segment.
            ("quenlow", "--image", self.images.dump({0x0: b"Below 1 MB here\0"}, 0xFFFF, size=MB, name="1M.bin"), 0xFFFF,
             "quenlow: the memory image (1 MB) covers only 16 of the 65536 bytes searched, FFFF0-FFFFF of "
             "FFFF0-10FFEF, with its last 16 bytes; the rest read as FF"),
            ("quenchip", "--rom", self.images.rom({0x8000: MESSAGE}, size=32 * KB, name="32K.bin"), 0xF000,
             "quenchip: the ROM image (32 KB) covers only 32768 of the 65536 bytes searched, F8000-FFFFF of "
             "F0000-FFFFF, where a PC maps its ROM; the rest read as FF"),
            # A flash chip's dump: the system ROM is its last 64 KB.
            ("quenchip", "--rom", self.images.rom({0x8000: MESSAGE}, size=2 * MB, name="2M.bin"), 0xF000,
             "quenchip: searched only the last 64 KB of the ROM image (2 MB), where a PC maps its ROM at F0000-FFFFF"),
            ("quenlow", "--rom", self.images.rom({0xFFF0: b"ROM at the top\0"}, name="64K.bin"), 0xFFFF,
             "quenlow: the ROM image (64 KB) covers only 16 of the 65536 bytes searched, FFFF0-FFFFF of "
             "FFFF0-10FFEF, with its last 16 bytes, where a PC maps its ROM; the rest read as FF"),
        ]
        for name, option, path, segment, notice in cases:
            with self.subTest(name=name, notice=notice):
                # Both streams into one pipe: the notice comes before the first line.
                done = run([program(name), "--list", option, path], stderr=subprocess.STDOUT, stdout=subprocess.PIPE)
                self.assertEqual(done.returncode, 0)
                lines = done.stdout.decode().split("\n")
                self.assertEqual(lines[0], notice)
                self.assertEqual(len(lines), 3, "one line of listing after the notice")
                self.assertRegex(lines[1], f"^{segment:04X}:[0-9A-F]{{4}}\t")

    def test_a_source_that_is_the_segment_or_a_dump_that_holds_it_needs_no_word(self):
        cases = [("quenchip", "--rom", self.images.rom({0x100: MESSAGE})),
                 ("quenchip", "--image", self.images.dump({0x100: MESSAGE}, 0xF000, size=16 * MB, name="16M.bin")),
                 ("quenlow", "--image", self.images.dump({0x100: MESSAGE}, 0xFFFF))]
        for name, option, path in cases:
            with self.subTest(name=name, option=option):
                done = run([program(name), "--list", option, path])
                self.assertEqual((done.returncode, done.stderr, len(done.stdout.splitlines())), (0, b"", 1))

    def test_after_a_run_the_notice_stands_under_the_completion_screen(self):
        rom = self.images.rom({0x8000: MESSAGE}, size=32 * KB)
        pane = self.pane([program("quenchip"), "--rom", rom], say=True, stderr_file=False)
        self.wait_for_title(pane)
        self.assertNotIn(ROM_NOTICE, pane.capture().all_text(), "nothing said over the title")
        pane.keys("a")
        self.wait_for_report(pane, MESSAGE.decode())
        pane.keys("b")
        self.assert_ended(pane)
        pane.wait_for(lambda s: "[exit 0]" in s.all_text(), "the program's end")
        lines = pane.lines()
        self.assertEqual(lines[1], "ROMBIOS Scan Complete.")
        notice = [i for i, line in enumerate(lines) if ROM_NOTICE in line]
        self.assertEqual(notice, [8], lines)
        self.assertTrue(lines[8].startswith("quenchip: the ROM image (32 KB) covers only 32768"), lines[8])
        self.assertEqual(lines[9], "[exit 0]")

    def test_a_source_covering_none_of_the_segment_stays_an_error(self):
        low = self.images.write("640k.bin", bytes(640 * KB))
        done = run([program("quenchip"), "--list", "--image", low])
        self.assertEqual((done.returncode, done.stdout), (1, b""))
        self.assertEqual(done.stderr.decode(), f'quenchip: cannot read memory image "{low}": it covers 0-9FFFF, '
                         "none of the searched addresses F0000-FFFFF\n")


class StreamTest(PaneTest):
    def setUp(self):
        super().setUp()
        # 96 KB and a byte: the listing shows that the right 64 KB of a stream were kept.
        self.rom = self.images.rom({0x0: b"First of the segment\0", 0xFFE0: b"Last of the segment\0"},
                                   size=96 * KB + 1)
        self.listed = run([program("quenchip"), "--list", "--rom", self.rom])
        self.assertEqual(self.listed.returncode, 0)
        self.assertEqual([text for *_, text in parse(self.listed.stdout)],
                         ["First of the segment", "Last of the segment"])

    def test_a_rom_from_standard_input_a_pipe_or_a_fifo_is_read_to_its_end(self):
        quenchip = program("quenchip")
        fifo = os.path.join(self.images.dir, "fifo")
        os.mkfifo(fifo)
        commands = [
            ("standard input", f"'{quenchip}' --list --rom - < '{self.rom}'"),
            ("a pipe", f"cat '{self.rom}' | '{quenchip}' --list --rom -"),
            ("/dev/stdin", f"'{quenchip}' --list --rom /dev/stdin < '{self.rom}'"),
            ("/dev/stdin, a pipe", f"cat '{self.rom}' | '{quenchip}' --list --rom /dev/stdin"),
            ("process substitution", f"'{quenchip}' --list --rom <(cat '{self.rom}')"),
            # Opened without waiting for its writer, whichever of the two comes first.
            # (The writer is ended should the program end without reading it.)
            ("a FIFO", f"'{quenchip}' --list --rom '{fifo}' & q=$!; cat '{self.rom}' > '{fifo}' & c=$!; "
                       "wait $q; s=$?; kill $c 2>/dev/null; wait $c; exit $s"),
        ]
        for name, command in commands:
            with self.subTest(name):
                done = shell(command)
                self.assertEqual((done.returncode, done.stdout), (0, self.listed.stdout))
                self.assertEqual(done.stderr.decode(), "quenchip: searched only the last 64 KB of the ROM image "
                                 "(96.0 KB), where a PC maps its ROM at F0000-FFFFF\n")

    def test_a_dump_from_a_pipe_is_read_up_to_the_segments_end(self):
        dump = self.images.dump({0x20: b"Above 1 MB in a pipe\0"}, 0xFFFF, size=2 * MB)
        done = shell(f"cat '{dump}' | '{program('quenlow')}' --list --image -")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(done.stdout, b"FFFF:0020\t20\tAbove 1 MB in a pipe\n")
        # /dev/zero holds every address: read up to the segment's end and no further.
        done = run([program("quenlow"), "--list", "--image", "/dev/zero"])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))

    def test_a_rom_stream_is_bounded(self):
        quenchip = program("quenchip")
        largest = 256 * MB
        done = shell(f"head -c {largest} /dev/zero | '{quenchip}' --list --rom -")
        self.assertEqual((done.returncode, done.stdout), (0, b""))
        self.assertEqual(done.stderr.decode(), "quenchip: searched only the last 64 KB of the ROM image (256 MB), "
                         "where a PC maps its ROM at F0000-FFFFF\n")
        too_large = "it is larger than 256 MB, more than any ROM"
        cases = [("one byte more", f"head -c {largest + 1} /dev/zero | '{quenchip}' --list --rom -",
                  f"quenchip: cannot read ROM image from standard input: {too_large}"),
                 ("/dev/zero", f"'{quenchip}' --list --rom /dev/zero",
                  f'quenchip: cannot read ROM image "/dev/zero": {too_large}')]
        for name, command, report in cases:
            with self.subTest(name):
                done = shell(command)
                self.assertEqual((done.returncode, done.stdout, done.stderr.decode()), (1, b"", report + "\n"))

    def test_a_large_rom_file_is_read_only_at_its_end(self):
        # SeaBIOS at the end of 256 MB of holes: the same listing, the size from the system.
        large = os.path.join(self.images.dir, "large.bin")
        with open(SEABIOS, "rb") as f:
            bios = f.read()
        with open(large, "wb") as f:
            f.truncate(256 * MB - len(bios))
            f.seek(0, os.SEEK_END)
            f.write(bios)
        wanted = run([program("quenchip"), "--list", "--rom", SEABIOS])
        for name, command in [("a file", f"exec '{program('quenchip')}' --list --rom '{large}'"),
                              ("standard input", f"exec '{program('quenchip')}' --list --rom - < '{large}'")]:
            with self.subTest(name):
                lister = subprocess.Popen(["bash", "-c", command], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE)
                self.addCleanup(lambda p=lister: (p.kill(), p.wait(), p.stdout.close(), p.stderr.close()))
                out, err = lister.stdout.read(), lister.stderr.read()
                # Ended, not yet reaped: its count of bytes read is still there.
                os.waitid(os.P_PID, lister.pid, os.WEXITED | os.WNOWAIT)
                read_bytes = int(proc.read(lister.pid, "io").split("rchar: ")[1].split()[0])
                self.assertEqual((lister.wait(), out), (0, wanted.stdout))
                self.assertEqual(err.decode(), "quenchip: searched only the last 64 KB of the ROM image (256 MB), "
                                 "where a PC maps its ROM at F0000-FFFFF\n")
                self.assertLessEqual(read_bytes, MB)

    def test_standard_input_that_is_the_terminal_is_refused(self):
        for option, kind in (("--rom", "ROM"), ("--image", "memory")):
            with self.subTest(option):
                pane = self.pane([program("quenchip"), "--list", option, "-"])
                self.assert_ended(pane, "exit 1")
                self.assertEqual(pane.stderr(), f"quenchip: cannot read {kind} image from standard input: it is a "
                                 "terminal; give the image with < FILE or through a pipe\n")

    def test_files_whose_reported_size_is_not_their_content_are_read_to_their_end(self):
        # /proc reports 0 bytes, /sys 4096 whatever a file holds.
        with open("/sys/devices/system/cpu/online", "rb") as f:
            online = f.read()
        self.assertEqual(os.stat("/sys/devices/system/cpu/online").st_size, 4096)
        done = run([program("quenchip"), "--list", "--rom", "/sys/devices/system/cpu/online"])
        self.assertEqual((done.returncode, done.stdout), (0, b""))
        self.assertTrue(done.stderr.decode().startswith(f"quenchip: the ROM image ({len(online)} bytes) covers only "
                                                        f"{len(online)} of the 65536 bytes searched"), done.stderr)
        done = run([program("quenchip"), "--list", "--image", "/proc/self/maps"])
        self.assertEqual((done.returncode, done.stdout), (1, b""))
        self.assertRegex(done.stderr.decode(), r'^quenchip: cannot read memory image "/proc/self/maps": it covers '
                         r"0-[0-9A-F]+, none of the searched addresses F0000-FFFFF\n$")


class KeysWithTheImageOnStandardInputTest(PaneTest):
    """Standard input that holds the image leaves the keys to the controlling terminal,
    as less takes them: the run goes from title to completion, its modes set back there
    at the end and at an ending signal; without a controlling terminal, a report."""
    FIRST, SECOND = "Read from the standard input", "And its second message"

    def setUp(self):
        super().setUp()
        self.rom = self.images.rom({0x1000: self.FIRST.encode(), 0x2000: self.SECOND.encode()})

    def in_shell(self, command, **options):
        """A pane whose shell runs command, QUENCHIP and ROM set in its environment."""
        return self.pane(["/usr/bin/env", f"QUENCHIP={program('quenchip')}", f"ROM={self.rom}", "/bin/sh", "-c",
                          command], **options)

    def test_the_run_takes_its_keys_from_the_terminal(self):
        commands = [
            ("a pipe", 'cat "$ROM" | "$QUENCHIP" --rom -'),
            ("a file", 'exec "$QUENCHIP" --rom - < "$ROM"'),
            ("/dev/stdin", 'exec "$QUENCHIP" --rom /dev/stdin < "$ROM"'),
        ]
        for name, command in commands:
            with self.subTest(name):
                pane = self.in_shell(command)
                self.wait_for_title(pane)
                self.assert_terminal_taken(pane)
                pane.keys("a")
                self.wait_for_report(pane, self.FIRST)
                pane.keys("Up")
                self.wait_for_report(pane, self.SECOND)
                pane.keys("c")
                self.assert_ended(pane)
                pane.wait_for_text(2, "ROMBIOS Scan Complete.")
                self.assert_terminal_as_found(pane)
                self.assertEqual(pane.stderr(), "")

    def test_an_ending_signal_sets_the_terminals_modes_back(self):
        pane = self.in_shell('exec "$QUENCHIP" --rom - < "$ROM"')
        self.wait_for_title(pane)
        pane.keys("a")
        self.wait_for_report(pane, self.FIRST)
        pane.keys("C-c")
        self.assert_ended(pane, f"signal {signal.SIGINT}")
        self.assert_terminal_as_found(pane)

    def test_an_image_that_has_not_come_is_waited_for_on_a_line_of_its_own(self):
        """A FIFO with no writer yet, or a pipe whose writer waits on one: the terminal says
        that the run waits, keys typed meanwhile wait for it, and the line is gone by the
        title; an image there at once gets no such line."""
        fifo = os.path.join(self.images.dir, "fifo")
        os.mkfifo(fifo)
        cases = [
            ("a FIFO", [program("quenchip"), "--rom", fifo], f'quenchip: waiting for the ROM image from "{fifo}"...'),
            ("standard input", ["/bin/sh", "-c", f"cat '{fifo}' | exec '{program('quenchip')}' --rom -"],
             "quenchip: waiting for the ROM image from standard input..."),
            ("a file", [program("quenchip"), "--rom", self.rom], None),
        ]
        for name, argv, waiting in cases:
            with self.subTest(name):
                pane = self.pane(argv)
                if waiting is not None:
                    pane.wait_for(lambda s: s.text(1) == waiting, "the line that says the run waits")
                    pane.keys("a")
                    writer = subprocess.Popen(["cp", self.rom, fifo])
                    self.addCleanup(lambda w=writer: (w.kill(), w.wait()))
                    # The key typed while it waited ends the title.
                    self.wait_for_report(pane, self.FIRST)
                else:
                    self.wait_for_title(pane)
                pane.keys("C-c")
                pane.wait_for(lambda s: pane.ending() is not None, "the program's end")
                self.assertEqual(pane.capture().all_text().strip(), "", "nothing left on the terminal")

    def test_without_a_controlling_terminal_the_run_is_refused(self):
        dump = self.images.dump({0x1000: self.FIRST.encode()}, 0xF000)
        cases = [("--rom", "ROM image", self.rom), ("--image", "memory image", dump)]
        for option, held, image in cases:
            with self.subTest(option):
                pane = self.in_shell(f'exec setsid -w "$QUENCHIP" {option} - < "{image}"')
                self.assert_ended(pane, "exit 1")
                self.assertEqual(pane.stderr(), f"quenchip: cannot read the keys: standard input holds the {held}, "
                                 f"and there is no terminal to read them from; use --list, or give the image as "
                                 f"{option} FILE\n")
                self.assertEqual(pane.capture().all_text().strip(), "", "nothing drawn")


if __name__ == "__main__":
    unittest.main()
