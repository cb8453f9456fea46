"""The DOS programs in DOSBox with no window: keystrokes queued before a program starts,
the text screen saved after it ends and compared cell by cell with the screen model."""
import os
import sys
import unittest

from session import SessionTest
from support.dos import EGA_REPORT, PROGRAMS
from support.saved_screen import SavedScreen, text_mismatches
from support.screen_model import model

BIOS_BUFFER_KEYS = 15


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
    def assert_completion_screen(self, program, saved):
        # The completion lines do not depend on the memory searched.
        expected = model(program, self.empty_segment())
        self.assert_ended_normally(saved)
        self.assertEqual(saved.mode, 0x03, "the completion screen is not in text mode 03h")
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

    def test_a_mode_found_at_start_other_than_text_mode_is_set_again_at_the_end(self):
        saved = self.run_and_save("SETMODE 1", "PUTKEYS " + "k" * (BIOS_BUFFER_KEYS - 1), "QUENCHIP")
        self.assert_ended_normally(saved)
        self.assertEqual(saved.mode, 0x01)
        # Setting it again cleared the 40 x 25 screen.
        self.assertEqual({saved.row_text(r)[:40] for r in range(1, 26)}, {" " * 40})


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
