"""The DOS programs in DOSBox with no window: keystrokes queued before a program starts,
the text screen saved after it ends and compared cell by cell with the screen model."""
import os
import re
import struct
import sys
import unittest

from session import SessionTest
from support.dos import EGA_REPORT, PROGRAMS, com_file
from support.saved_screen import SavedScreen, text_mismatches
from support.screens import model

BIOS_BUFFER_KEYS = 15
# Keys as PUTKEYS puts them: Ctrl-Break as the BIOS leaves it in the buffer, Ctrl-C whole.
CTRL_BREAK, CTRL_C = "~00", "#2E03"
STOPPED_STATUS, NO_MEMORY_STATUS = 2, 8
EGA_43_ROWS = 8  # SETMODE's character height for 80 x 43 on the EGA
NO_MEMORY_REPORT = "Not enough memory to run this program."


class HeadlessTest(SessionTest):
    def run_and_save(self, *commands):
        self.session.run_headless([*commands, "SAVESCR SCREEN.BIN"])
        return SavedScreen(self.session.path("SCREEN.BIN"))

    def empty_segment(self):
        path = self.session.path("EMPTY.BIN")
        with open(path, "wb") as f:
            f.write(bytes(65536))
        return path


class Completion(HeadlessTest):
    def assert_completion_screen(self, program, saved, rows=25):
        # The completion lines do not depend on the memory searched.
        expected = model(program, self.empty_segment())
        self.assert_ended_normally(saved)
        self.assertEqual(saved.mode, 0x03, "the completion screen is not in text mode 03h")
        self.assertEqual(saved.rows, rows, "the rows of text found at start were not given back")
        self.assertEqual(text_mismatches(saved, expected["final"]), [])
        self.assertEqual(saved.cursor, tuple(expected["cursor"]), "the cursor is not under the completion text")
        start, end = saved.cursor_shape
        self.assertEqual(start & 0x20, 0, f"the cursor is switched off, bit 5 (shape {saved.cursor_shape})")
        self.assertLessEqual(start, end, f"the cursor starts below its end line (shape {saved.cursor_shape})")

    def test_quenchip_takes_one_key_for_the_title_and_one_per_report(self):
        # F1, a key without a character, ends the title screen; the first report's pause is
        # then met by a key queued before the program started, and the run goes on.
        queued = 14
        saved = self.run_and_save("DUMPMEM F000 F000.BIN", "PUTKEYS ~3B" + "k" * (queued - 1), "QUENCHIP")
        reports = len(model("quenchip", self.session.path("F000.BIN"))["waits"])
        print(f"\nquenchip: {reports} messages in DOSBox's segment F000", file=sys.stderr)
        self.assertGreater(reports, 0, "the model finds no message in DOSBox's F000")
        self.assertLess(reports, queued, "too many reports for the keys queued")
        self.assert_completion_screen("quenchip", saved)
        self.assertEqual(saved.keys_left, queued - 1 - reports)

    def test_f11_and_f12_are_keystrokes_too(self):
        # Keys that only the enhanced keyboard has: F11 ends the title screen, F12 the
        # first report's pause; the BIOS's older functions would drop both.
        queued = 14
        saved = self.run_and_save("DUMPMEM F000 F000.BIN", "PUTKEYS ~85~86" + "k" * (queued - 2), "QUENCHIP")
        reports = len(model("quenchip", self.session.path("F000.BIN"))["waits"])
        self.assert_completion_screen("quenchip", saved)
        self.assertEqual(saved.keys_left, queued - 1 - reports)

    def test_quenlow_goes_through_every_report_to_the_completion_screen(self):
        # DOSBox's segment FFFF wraps to low memory, whose messages change with what is
        # loaded: so many keys that the buffer never runs dry, and the reports counted.
        queued = 200
        saved = self.run_and_save(f"PUTKEYS /N {queued} k", "QUENLOW")
        reports = queued - 1 - saved.keys_left
        print(f"\nquenlow: {reports} messages in DOSBox's segment FFFF", file=sys.stderr)
        self.assertGreater(saved.keys_left, 0)
        self.assertGreater(reports, 0, "quenlow found none of the messages of DOS in low memory")
        self.assert_completion_screen("quenlow", saved)

    def test_the_rows_of_text_found_at_start_are_given_back_under_the_completion_text(self):
        # 80 x 43 on the EGA: mode 03h with the 8 x 8 font.
        saved = self.run_and_save(f"SETMODE 3 {EGA_43_ROWS}", "PUTKEYS " + "k" * (BIOS_BUFFER_KEYS - 1), "QUENCHIP")
        self.assert_completion_screen("quenchip", saved, rows=43)
        self.assertEqual(saved.char_height, 8)

    def test_a_mode_found_at_start_other_than_text_mode_is_set_again_at_the_end(self):
        saved = self.run_and_save("SETMODE 1", "PUTKEYS " + "k" * (BIOS_BUFFER_KEYS - 1), "QUENCHIP")
        self.assert_ended_normally(saved)
        self.assertEqual(saved.mode, 0x01)
        # Setting it again cleared the 40 x 25 screen.
        self.assertEqual({saved.row_text(r)[:40] for r in range(1, 26)}, {" " * 40})


class Stopping(HeadlessTest):
    def test_ctrl_break_or_ctrl_c_ends_the_run_at_once_with_the_start_mode_and_status_2(self):
        # Waiting before the program starts, the key stops it at its first look at the
        # keyboard, also from behind other keys; those typed ahead are dropped.
        cases = [("Ctrl-Break", CTRL_BREAK, "", 3, 25), ("Ctrl-C", CTRL_C, "", 3, 25),
                 ("Ctrl-C", "k" + CTRL_C + "k", "", 3, 25), ("Ctrl-Break", CTRL_BREAK + "kk", "SETMODE 1", 1, 25),
                 ("Ctrl-C", CTRL_C, f"SETMODE 3 {EGA_43_ROWS}", 3, 43),
                 ("Ctrl-Break", "k" + CTRL_BREAK, f"SETMODE 3 {EGA_43_ROWS}", 3, 43)]
        for what, keys, setup, mode, rows in cases:
            with self.subTest(what, keys=keys, mode=mode, rows=rows):
                commands = [setup] if setup else []
                saved = self.run_and_save(*commands, f"PUTKEYS {keys}", "QUENCHIP")
                self.assertEqual((saved.status, saved.ending), (STOPPED_STATUS, 0), "exit status, kind of ending")
                self.assertEqual((saved.mode, saved.rows), (mode, rows), "the mode found at start was not set again")
                self.assertEqual(saved.keys_left, 0, "keys typed ahead were left for DOS")
                width = 80 if mode == 3 else 40
                self.assertEqual({saved.row_text(r)[:width] for r in range(1, 26)}, {" " * width},
                                 "setting the mode again did not clear the screen")


class Usage(HeadlessTest):
    def test_slash_question_mark_prints_the_usage_through_dos_and_leaves_the_display_alone(self):
        segments = {"quenchip": "F000", "quenlow": "FFFF"}
        for program, segment in segments.items():
            with self.subTest(program):
                name = os.path.splitext(PROGRAMS[program])[0]
                self.session.run_headless(["SAVESCR BEFORE.BIN", f"{name} /? > USAGE.TXT", "SAVESCR AFTER.BIN"])
                before = SavedScreen(self.session.path("BEFORE.BIN"))
                after = SavedScreen(self.session.path("AFTER.BIN"))
                self.assertEqual((after.status, after.ending), (0, 0))
                self.assertEqual((after.cells, after.mode, after.cursor, after.cursor_shape),
                                 (before.cells, before.mode, before.cursor, before.cursor_shape),
                                 "the display changed")
                with open(self.session.path("USAGE.TXT"), "rb") as f:
                    data = f.read()
                self.assertTrue(data.endswith(b"\r\n"))
                for number, line in enumerate(data[:-2].split(b"\r\n"), 1):
                    self.assertRegex(line, rb"^[ -~]{0,80}$", f"line {number}: not plain text within 80 columns")
                text = data.decode("ascii")
                for words in (name, f"segment {segment}", "/?", "Ctrl-Break", "Ctrl-C", "exit status 2",
                              "80386", "EGA or", "key"):
                    self.assertIn(words, text)


class LowMemory(HeadlessTest):
    def need(self):
        """The bytes from the program segment prefix up to the top of the stack the program
        needs, as the link map gives them."""
        with open(com_file("quenchip.map")) as f:
            found = re.search(r"0x([0-9a-f]+) +__stack_floor = ", f.read())
        self.assertIsNotNone(found, "no __stack_floor in quenchip.map")
        return int(found.group(1), 16)

    def block(self, name):
        """The memory block a .COM program gets, in bytes, as DUMPMEM BLOCK saw its own."""
        with open(self.session.path(name), "rb") as f:
            segment, end = struct.unpack("<HH", f.read())
        return (end - segment) * 16

    def test_below_the_need_a_one_line_report_and_errorlevel_8_with_nothing_drawn_above_it_a_whole_run(self):
        # LOADFIX takes memory in KB below what a program gets next, so its sizes around the
        # need leave blocks just under and just over it (DOS starts a .COM with its stack
        # past the end of so small a block).
        need = self.need()
        self.session.run_headless(["DUMPMEM BLOCK FREE.BIN"])
        first = (self.block("FREE.BIN") - need) // 1024 - 2
        outcomes = {}
        for size in range(first, first + 5):
            saved = self.run_and_save(f"LOADFIX -{size}", "DUMPMEM BLOCK BLOCK.BIN", f"PUTKEYS {CTRL_C}", "QUENCHIP")
            block = self.block("BLOCK.BIN")
            if abs(block - need) < 64:
                continue  # DOS's copy of the environment may place the program a paragraph apart
            with self.subTest(loadfix=size, block=block, need=need):
                enough = block >= need
                outcomes[enough] = size
                if enough:
                    # It ran, to its first look at the keys: the Ctrl-C stopped it.
                    self.assertEqual((saved.status, saved.keys_left), (STOPPED_STATUS, 0))
                else:
                    self.assertEqual((saved.status, saved.keys_left), (NO_MEMORY_STATUS, 1), "status, keys left")
                    self.assertEqual(saved.mode, 0x03, "a mode was set")
                    rows = [r for r in range(1, 26) if saved.row_text(r) == NO_MEMORY_REPORT.ljust(80)]
                    self.assertEqual(len(rows), 1, "the report is not on the screen once")
        self.assertEqual(set(outcomes), {True, False}, f"LOADFIX sizes from {first} did not reach both sides")
        # In the smallest block that is enough, the stack at its top: a whole run.
        saved = self.run_and_save(f"LOADFIX -{outcomes[True]}", "PUTKEYS " + "k" * (BIOS_BUFFER_KEYS - 1), "QUENCHIP")
        self.assert_ended_normally(saved)
        self.assertEqual(saved.mode, 0x03)


class NoEga(HeadlessTest):
    machine = "cga"

    def test_without_ega_each_program_ends_at_once_with_a_one_line_report(self):
        for program in PROGRAMS:
            with self.subTest(program):
                name = os.path.splitext(PROGRAMS[program])[0]
                saved = self.run_and_save(name)
                self.assertEqual(saved.status, 1, "exit status")
                self.assertEqual(saved.mode, 0x03, "the text mode found at start was changed")
                report = EGA_REPORT.format(name).ljust(80)
                rows = [r for r in range(1, 26) if saved.row_text(r) == report]
                self.assertEqual(len(rows), 1, "the report is not on the screen once:\n" +
                                 "\n".join(saved.row_text(r) for r in range(1, 26)))
                self.assertEqual(saved.cursor[0], min(rows[0] + 1, 25), "the report is not one line")


if __name__ == "__main__":
    unittest.main()
