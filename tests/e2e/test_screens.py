"""Both programs from title to completion in an 80 x 25 terminal, and on 24 rows: what
each screen shows, in which colours, and which keys end which pause."""
import unittest

from support.messages import report_rows
from support.tmux import PaneTest, coloured, program
from support.waits import wait_until

TITLE_PROMPT = " This program will search your PC's chips for hidden messages!"
GLYPHS = ("|", "/", "-", "\\")


class ScreensTest(PaneTest):
    def assert_rows(self, screen, rows, colours=16, last_row=25):
        for row in range(2, last_row + 1):
            text, colour = rows.get(row, ("", 0))
            self.assertEqual(screen.text(row), text, f"row {row}")
            self.assertEqual(screen.colours(row, colours), coloured(text, colour), f"colours of row {row}")

    def test_title_screens_in_sixteen_and_eight_colours(self):
        cases = [
            ("quenchip", "            ROM-BIOS Quenlix version 1.01", "", "tmux-256color", 16),
            ("quenlow", "            Ram Area Quenlix version 1.01",
             " It only searches one segment: FFFF (hex) - finds tons of DOS messages!", "screen", 8),
        ]
        for name, title, extra, term, colours in cases:
            with self.subTest(program=name, term=term):
                rom = self.images.rom({})
                pane = self.pane([program(name), "--rom", rom], term=term)
                screen = self.wait_for_title(pane)
                self.assert_terminal_taken(pane)
                self.assertEqual(screen.text(2), title)
                self.assertEqual(screen.text(5), TITLE_PROMPT)
                self.assertEqual(screen.text(6), extra)
                self.assertNotEqual(screen.text(25), "", "the credit line on row 25")
                self.assertEqual(screen.colours(24, colours), coloured("Press a key...", 7))
                self.assertEqual(set(screen.colours(25, colours).replace(" ", "")), {"7"})
                self.assertEqual(screen.backgrounds(24), {0}, "black set explicitly")

                # The title line flashes in colours 1 to 14; the lines below share one colour.
                # A capture in the middle of a redraw shows a line in two colours: only
                # the screens drawn whole count.
                seen = set()

                def three_colours_seen(s):
                    line = set(s.colours(2, colours).replace(" ", ""))
                    prompt = set(s.colours(5, colours).replace(" ", "")) | set(s.colours(6, colours).replace(" ", ""))
                    if len(line) == 1 and len(prompt) == 1:
                        self.assertIn(prompt.pop(), "123456789ABCDEF")
                        seen.update(line)
                    return len(seen) >= 3

                pane.wait_for(three_colours_seen, "the title line in three colours, each line in one")
                self.assertLessEqual(seen, set("123456789ABCDE"))

    def test_reports_of_a_short_and_a_long_text_after_the_title(self):
        short = "Hello there, world"
        long = "This text is longer than the screen is wide, so the report moves it whole to the next row"
        last = "Short again"
        rom = self.images.rom({0x1234: short.encode(), 0xE000: long.encode(), 0xF000: last.encode()})
        pane = self.pane([program("quenchip"), "--rom", rom])
        self.wait_for_title(pane)
        pane.keys("q")
        screen = self.wait_for_report(pane, short)
        searching = "Searching the ROM-BIOS for messages..."
        self.assertIn(screen.text(1), GLYPHS)
        self.assertEqual(screen.colours(1), "F")
        self.assert_rows(screen, report_rows("***F000:", 0x1234, short, searching))
        self.assertEqual(pane.state("cursor_flag"), "0")

        pane.keys("Enter")
        screen = self.wait_for_report(pane, long)
        self.assertEqual(len(long), 89)
        self.assertIn(screen.text(1), GLYPHS)
        self.assert_rows(screen, report_rows("***F000:", 0xE000, long, searching))

        # The rows the long text took become blank, on black: tmux-256color's entry does not
        # say that erased cells take the background colour, so every cell is written.
        pane.keys("Enter")
        rows = report_rows("***F000:", 0xF000, last, searching)

        def whole_report():
            shown = pane.capture_written()
            return shown if all(shown.text(row) == rows.get(row, ("",))[0] for row in range(2, 26)) else None

        screen = wait_until(whole_report, "the last report, every row of it")
        self.assert_rows(screen, rows)
        for row in range(1, 26):
            self.assertEqual({cell.bg for cell in screen.rows[row - 1]}, {0}, f"backgrounds of row {row}")

    def test_each_key_ends_exactly_one_pause(self):
        keys = ["Up", "F5", "Home", "NPage", "M-x", "Escape", "F12", "Left"]
        texts = [f"Message number {i} is here" for i in range(len(keys) + 1)]
        rom = self.images.rom({0x400 * (i + 1): t.encode() for i, t in enumerate(texts)})
        pane = self.pane([program("quenchip"), "--rom", rom])
        self.wait_for_title(pane)
        pane.keys("Down")  # ends the title alone: the first report still waits
        self.wait_for_report(pane, texts[0])
        for key, following in zip(keys, texts[1:]):
            with self.subTest(key=key):
                pane.keys(key)
                self.wait_for_report(pane, following)
        pane.keys("Space")
        self.assert_ended(pane)

    def test_completion_stays_on_the_normal_screen_above_the_prompt(self):
        cases = [
            ("quenchip", "ROMBIOS Scan Complete.", "***F000:", "Searching the ROM-BIOS for messages...", None),
            ("quenlow", "RAM Scan Complete.", "***FFFF:", "Searching the RAM area for messages...",
             "Note:  all messages aren't always accurate..."),
        ]
        text = "Found in the middle"
        for name, complete, prefix, searching, note in cases:
            with self.subTest(program=name):
                if name == "quenlow":
                    memory = ["--image", self.images.dump({0x7000: text.encode()}, 0xFFFF)]
                else:
                    memory = ["--rom", self.images.rom({0x7000: text.encode()})]
                pane = self.pane([program(name), *memory], say=True)
                self.wait_for_title(pane)
                pane.keys("a")
                screen = self.wait_for_report(pane, text)
                rows = report_rows(prefix, 0x7000, text, searching)
                if note:
                    rows[6] = (note, 15)  # the header's note stays for the first report
                self.assert_rows(screen, rows)
                pane.keys("b")
                self.assert_ended(pane)
                screen = pane.wait_for_text(9, "[exit 0]")
                self.assert_terminal_as_found(pane)
                self.assertEqual(screen.text(1), "")
                self.assertEqual(screen.text(2), complete)
                for row in (4, 5, 7):
                    self.assertNotEqual(screen.text(row), "", f"row {row}")
                    self.assertEqual(set(screen.colours(row).replace(" ", "")), {"7"}, f"row {row}")
                for row in (3, 6, 8):
                    self.assertEqual(screen.text(row), "", f"row {row}")

    def test_a_terminal_of_24_rows_shows_rows_1_to_24(self):
        text = "Found on 24 rows"
        rom = self.images.rom({0x5000: text.encode()})
        pane = self.pane([program("quenchip"), "--rom", rom], height=24, say=True)
        screen = self.wait_for_title(pane)
        self.assertEqual(screen.height, 24)
        self.assertEqual(screen.text(2), "            ROM-BIOS Quenlix version 1.01")
        self.assertEqual(screen.text(5), TITLE_PROMPT)
        self.assertEqual(screen.colours(24), coloured("Press a key...", 7))
        pane.keys("a")
        screen = self.wait_for_report(pane, text)
        self.assert_rows(screen, report_rows("***F000:", 0x5000, text, "Searching the ROM-BIOS for messages..."),
                         last_row=24)
        pane.keys("b")
        self.assert_ended(pane)
        screen = pane.wait_for_text(9, "[exit 0]")
        self.assert_terminal_as_found(pane)
        self.assertEqual(screen.text(2), "ROMBIOS Scan Complete.")


if __name__ == "__main__":
    unittest.main()
