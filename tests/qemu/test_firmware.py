"""The DOS programs on a real BIOS: QEMU's SeaBIOS and SeaVGABIOS, the test loader in place
of DOS. Each report is checked, cell by cell and colour by colour, against the screen
model over the segment as pmemsave reads it from the live machine; the completion screen
is read from video memory; the exit status comes through isa-debug-exit.
Skipped, saying why, where QEMU cannot start on this machine at all."""
import sys
import unittest

import machine
from machine import Machine, STATE_ENDED, STATE_RUNNING
from support.dos import EGA_REPORT, GRAPHICS, spinner_or_blank, title_colours
from support.picture import picture_mismatches
from support.saved_screen import text_mismatches
from support.screens import model
# Planted by the loader before the program starts: one sentence in the first 64 KB, where
# segment FFFF reaches with A20 off, and one above 1 MB, where it reaches with A20 on.
LOW_SENTENCE, LOW_ADDRESS = "A sentence the loader planted below 1 MB", 0x6000
HIGH_SENTENCE, HIGH_OFFSET = "And one it planted above 1 MB", 0x9010


def setUpModule():
    reason = machine.cannot_start()
    if reason:
        raise unittest.SkipTest(f"QEMU cannot start here: {reason}")


def plants():
    """Both sentences, each ended by a zero byte, as (segment, offset, bytes) blocks."""
    return [(0x0000, LOW_ADDRESS, LOW_SENTENCE.encode() + b"\0"),
            (0xFFFF, HIGH_OFFSET, HIGH_SENTENCE.encode() + b"\0")]


def reports(model):
    """What each of the model's reports shows: the location line and the text after the
    report's own space (texts of up to 79 characters, as all found here are)."""
    return [(wait["text"][4].strip(), wait["text"][8][1:].rstrip()) for wait in model["waits"]]


class FirmwareTest(unittest.TestCase):
    def boot(self, program, **options):
        m = Machine(program, **options)
        self.addCleanup(m.close)
        return m

    def segment(self, m, segment, a20):
        """The 64 KB the program searches, read from the live machine: F000, or FFFF with
        offsets from 10h on above 1 MB (A20 on) or wrapped to the first 64 KB (A20 off)."""
        if segment == 0xF000:
            return m.memory(0xF0000, 0x10000)
        return m.memory(0xFFFF0, 0x10) + m.memory(0x100000 if a20 else 0, 0xFFF0)

    def see_every_screen(self, m, program, segment, a20=None, keys=("ret",), rows=25):
        """The title, each report against the model over the live segment (read at the first
        key wait of the walk, once the walk has passed the BIOS's data area), then the
        completion screen in text mode, in the rows of text the program started with, and
        exit status 0; the keys are typed in turn, one for the title and one for each
        report. Returns the model."""
        info = m.wait_for(lambda i: i.polls >= 1, "the title screen")
        font = m.font(info, 8)
        title = model(program, bytes(0x10000))["title"]
        m.wait_for_picture(lambda p: picture_mismatches(p, title, font, *GRAPHICS, title_colours), "the title screen")
        m.key(keys[0])
        info = m.wait_for(lambda i: i.waits >= 2 or i.state != STATE_RUNNING, "the first report or the end")
        expected = model(program, self.segment(m, segment, a20))
        for number, report in enumerate(expected["waits"], 1):
            m.wait_for_key_wait(number + 1, f"report {number} of {len(expected['waits'])}")
            problems = picture_mismatches(m.screenshot(), report, font, *GRAPHICS)
            self.assertEqual(problems, [], f"report {number}: {reports(expected)[number - 1]}")
            m.key(keys[number % len(keys)])
        info = m.wait_for(lambda i: i.state == STATE_ENDED, "the end of the program")
        self.assertEqual(info.waits, len(expected["waits"]) + 1, "key waits beyond the model's reports")
        screen = m.text_screen()
        self.assertEqual(screen.mode, 0x03, "the completion screen is not in text mode 03h")
        self.assertEqual(screen.rows, rows, "the rows of text found at start were not given back")
        self.assertEqual(text_mismatches(screen, expected["final"]), [])
        self.assertEqual(screen.cursor, tuple(expected["cursor"]), "the cursor is not under the completion text")
        self.assertTrue(screen.cursor_shown(), f"the cursor is hidden (shape {screen.cursor_shape})")
        self.assertEqual(m.exit_status(), 0)
        print(f"\n{program}: {len(expected['waits'])} reports", file=sys.stderr)
        return expected


class Quenchip(FirmwareTest):
    def test_every_report_is_the_rules_over_the_live_segment_f000(self):
        # SeaBIOS writes its tables into segment F000 at start, so the ROM file alone is not
        # what the program finds.
        # Keys without a character among them, each taken whole: a code left behind would
        # end the next report's wait before the harness saw it.
        # F11 and F12 only the enhanced keyboard has, so only its BIOS functions give them.
        keys = ("f1", "ret", "f11", "up", "a", "f12", "f10", "kp_5", "esc")
        model = self.see_every_screen(self.boot("QUENCHIP.COM"), "quenchip", 0xF000, keys=keys)
        self.assertGreater(len(model["waits"]), 0, "no message in SeaBIOS's segment F000")


class Quenlow(FirmwareTest):
    def test_segment_ffff_wraps_to_the_first_64_kb_with_a20_off_and_reaches_above_1_mb_with_it_on(self):
        cases = [(False, LOW_ADDRESS + 0x10, LOW_SENTENCE, HIGH_SENTENCE),
                 (True, HIGH_OFFSET, HIGH_SENTENCE, LOW_SENTENCE)]
        for a20, offset, sentence, unseen in cases:
            with self.subTest(a20=a20):
                m = self.boot("QUENLOW.COM", a20=a20, plants=plants())
                info = m.wait_for(lambda i: i.polls >= 1, "the title screen")
                self.assertEqual(info.a20, int(a20), "the loader could not set the A20 line")
                found = reports(self.see_every_screen(m, "quenlow", 0xFFFF, a20))
                self.assertIn((f"***FFFF:{offset:X}***", sentence), found)
                self.assertNotIn(unseen, [text for _, text in found])
                m.close()

    def test_runs_at_the_segments_end_are_read_to_its_last_byte_and_no_further(self):
        # The walk's last steps: a run of five up to FFFF, a longer one, one too short up to
        # FFFF, one too short ended by the byte at FFFF, and runs too long for a message up
        # to FFFF: one of 101 bytes, and one of 102, cut at FFFF.
        # Each tail starts with a zero, its message just after it.
        too_long = bytes(ord("a") + i % 26 for i in range(102))
        cases = [(b"\0to be", "to be"), (b"\0at the very end", "at the very end"), (b"\0a b c\0ab", "a b c"),
                 (b"\0a b c\0ab\0", "a b c"), (b"\0a b c\0" + too_long[:101], "a b c"),
                 (b"\0a b c\0" + too_long, "a b c")]
        for tail, sentence in cases:
            with self.subTest(tail=tail):
                m = self.boot("QUENLOW.COM", a20=True, plants=[(0xFFFF, 0x10000 - len(tail), tail)])
                found = reports(self.see_every_screen(m, "quenlow", 0xFFFF, a20=True))
                self.assertIn((f"***FFFF:{0x10001 - len(tail):X}***", sentence), found)
                m.close()


    def test_runs_that_are_no_message_are_stepped_over_and_the_messages_after_them_found(self):
        # Each kind of run that is no message, then a message right after the byte that ends
        # it: too short, rejected, without a space, too long by one, by two and by three
        # bytes (the step after the third starts on a run byte), the longest message, and a
        # run so long that the step after its first 102 bytes finds the rest a message.
        words = bytes((ord(" ") if i % 5 == 4 else ord("a") + i % 26) for i in range(160))
        runs = [b"ab c", b"ab@cd ef", b"abcdefgh", words[:101], words[:102], words[:103], words[:100], words]
        block = b"".join(run + b"\0" + b"next one%d\0" % n for n, run in enumerate(runs))
        m = self.boot("QUENLOW.COM", a20=True, plants=[(0xFFFF, 0x1000, block)])
        found = [text for _, text in reports(self.see_every_screen(m, "quenlow", 0xFFFF, a20=True))]
        self.assertEqual([text for text in found if text.startswith("next one")],
                         [f"next one{n}" for n in range(len(runs))])
        self.assertIn(words[102:].decode().rstrip(), found)
        self.assertEqual(len(found), len(runs) + 2, "the longest message is not among the reports")


class Stopping(FirmwareTest):
    def assert_stopped(self, m, start, waits, rows=25):
        """The run ended with status 2 after waits key waits, the mode found at start (with
        that many rows of text) set again and the screen cleared; closes the machine."""
        info = m.wait_for(lambda i: i.state == STATE_ENDED, "the end of the program")
        self.assertEqual((info.status, info.waits), (2, waits), "exit status and key waits")
        screen = m.text_screen()
        self.assertEqual((screen.mode, screen.rows), (start.mode, rows), "the mode found at start was not set again")
        self.assertEqual({screen.row_text(r) for r in range(1, 26)}, {" " * 80}, "the screen is not cleared")
        self.assertEqual(m.exit_status(), 2)
        m.close()

    def test_ctrl_break_and_ctrl_c_end_the_run_at_once_with_the_start_mode_and_status_2(self):
        # Typed on the PC's keyboard, so SeaBIOS's own keyboard handler makes of Ctrl-Break
        # the 0000h it leaves in the buffer. The key waits counted: the first report's, and
        # the program's own taking of the key that stops it.
        # Started in 80 x 50 text, the run gives back its rows too.
        cases = [("the title", ("ctrl", "pause"), 1, 25), ("the title", ("ctrl", "c"), 1, 25),
                 ("a report", ("ctrl", "pause"), 2, 25), ("a report", ("ctrl", "c"), 2, 25),
                 ("the title", ("ctrl", "c"), 1, 50), ("a report", ("ctrl", "pause"), 2, 50)]
        for where, keys, waits, rows in cases:
            with self.subTest(where=where, keys="+".join(keys), rows=rows):
                m = self.boot("QUENCHIP.COM", rows50=rows == 50)
                start = m.wait_for(lambda i: i.polls >= 1, "the title screen")
                if where == "a report":
                    m.key()
                    m.wait_for_key_wait(2, "the first report")
                m.key(*keys)
                self.assert_stopped(m, start, waits, rows)

    def test_ctrl_break_and_ctrl_c_typed_in_the_walk_end_it_at_its_next_look_at_the_keyboard(self):
        # Held to a microsecond an instruction, the walk's longest stretch from one report to
        # the next lasts about a second; the key is typed as soon as the walk shows, early in
        # it. The key waits counted: the title's, the reports', and the program's own taking
        # of the key that stops it.
        for keys in (("ctrl", "pause"), ("ctrl", "c")):
            with self.subTest(keys="+".join(keys)):
                m = self.boot("QUENCHIP.COM", paced=10)
                start = m.wait_for(lambda i: i.polls >= 1, "the title screen")
                font = m.font(start, 8)
                m.key()
                m.wait_for_key_wait(2, "the first report")
                expected = model("quenchip", self.segment(m, 0xF000, None))
                starts = [int(location.strip("*").split(":")[1], 16) for location, _ in reports(expected)]
                stretch = max(range(len(starts) - 1), key=lambda n: starts[n + 1] - starts[n])
                for number in range(1, stretch + 2):
                    m.wait_for_key_wait(number + 1, f"report {number}")
                    m.key()
                m.wait_for_picture(lambda p: picture_mismatches(p, expected["header"], font, *GRAPHICS,
                                                                spinner_or_blank), "the walk after a report")
                m.key(*keys)
                self.assert_stopped(m, start, stretch + 3)


class Machines(FirmwareTest):
    def test_without_vga_each_program_ends_at_once_with_a_one_line_report(self):
        for program in ("QUENCHIP", "QUENLOW"):
            with self.subTest(program):
                m = self.boot(f"{program}.COM", vga=False)
                info = m.wait_for(lambda i: i.state == STATE_ENDED, "the end of the program")
                self.assertEqual((info.status, info.polls, info.waits), (1, 0, 0))
                self.assertEqual(m.console(), EGA_REPORT.format(program) + "\r\n")
                self.assertEqual(m.exit_status(), 1)
                m.close()

    def test_80_x_50_text_found_at_start_is_given_back_under_the_completion_text(self):
        # One planted sentence above 1 MB gives the walk a report.
        m = self.boot("QUENLOW.COM", a20=True, plants=plants()[1:], rows50=True)
        self.see_every_screen(m, "quenlow", 0xFFFF, a20=True, rows=50)

    def test_a_video_mode_found_at_start_other_than_03h_is_set_again_at_the_end(self):
        # 40 x 25 colour text; one planted sentence above 1 MB gives the walk a report.
        m = self.boot("QUENLOW.COM", a20=True, mode=0x01, plants=plants()[1:])
        info = m.wait_for(lambda i: i.polls >= 1, "the title screen")
        self.assertEqual(info.mode, 0x01, "the loader did not start the program in mode 01h")
        info = m.take_every_key_wait()
        self.assertGreater(info.waits, 1, "no report")
        screen = m.text_screen()
        self.assertEqual(screen.mode, 0x01)
        # Setting it again cleared the 40 x 25 screen (its cells are the first 1000 words).
        cells = [ch for row in screen.cells for ch, _ in row][:1000]
        self.assertEqual(set(cells), {" "})
        self.assertEqual(m.exit_status(), 0)

