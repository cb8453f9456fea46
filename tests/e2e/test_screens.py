"""Both programs from title to completion in an 80 x 25 terminal, and on 24 rows: what
each screen shows, in which colours, and which keys end which pause."""
import unittest

from support import screens
from support.screens import model_rows, report
from support.tmux import PaneTest, program
from support.waits import wait_until


def title_rows(name):
    return model_rows(screens.screen("title", name))


class ScreensTest(PaneTest):
    def assert_rows(self, screen, expected, colours=16, first_row=2, last_row=25):
        """Rows first_row to last_row of screen as the model's screen expected shows them."""
        rows = model_rows(expected)
        for row in range(first_row, last_row + 1):
            self.assertEqual(screen.text(row), rows[row - 1][0], f"row {row}")
            self.assertEqual(screen.colours(row, colours), rows[row - 1][1], f"colours of row {row}")

    def test_title_screens_in_sixteen_and_eight_colours(self):
        choices = screens.colour_choices("title")
        digits = lambda row: {"0123456789ABCDEF"[c] for c in choices[row]}  # noqa: E731
        for name, term, colours in [("quenchip", "tmux-256color", 16), ("quenlow", "screen", 8)]:
            with self.subTest(program=name, term=term):
                rom = self.images.rom({})
                pane = self.pane([program(name), "--rom", rom], term=term)
                screen = self.wait_for_title(pane)
                self.assert_terminal_taken(pane)
                title = title_rows(name)
                for row in (2, 5, 6):
                    self.assertEqual(screen.text(row), title[row - 1][0], f"row {row}")
                self.assertNotEqual(screen.text(25), "", "the credit line on row 25")
                self.assertEqual(screen.colours(24, colours), title[23][1])
                self.assertEqual(set(screen.colours(25, colours).replace(" ", "")), {"7"})
                self.assertEqual(screen.backgrounds(24), {0}, "black set explicitly")

                # The title line flashes in its colours; the lines below share one of theirs.
                # A capture in the middle of a redraw shows a line in two colours: only
                # the screens drawn whole count.
                seen = set()

                def three_colours_seen(s):
                    line = set(s.colours(2, colours).replace(" ", ""))
                    prompt = set(s.colours(5, colours).replace(" ", "")) | set(s.colours(6, colours).replace(" ", ""))
                    if len(line) == 1 and len(prompt) == 1:
                        self.assertIn(prompt.pop(), digits(5))
                        seen.update(line)
                    return len(seen) >= 3

                pane.wait_for(three_colours_seen, "the title line in three colours, each line in one")
                self.assertLessEqual(seen, digits(2))

    def test_reports_of_a_short_and_a_long_text_after_the_title(self):
        short = "Hello there, world"
        long = "This text is longer than the screen is wide, so the report moves it whole to the next row"
        last = "Short again"
        rom = self.images.rom({0x1234: short.encode(), 0xE000: long.encode(), 0xF000: last.encode()})
        pane = self.pane([program("quenchip"), "--rom", rom])
        self.wait_for_title(pane)
        pane.keys("q")
        screen = self.wait_for_report(pane, short)
        self.assertIn(screen.text(1), list(screens.glyphs()))
        self.assertEqual(screen.colours(1), "F")
        self.assert_rows(screen, report("quenchip", 0x1234, short))
        self.assertEqual(pane.state("cursor_flag"), "0")

        pane.keys("Enter")
        screen = self.wait_for_report(pane, long)
        self.assertEqual(len(long), 89)
        self.assertIn(screen.text(1), list(screens.glyphs()))
        self.assert_rows(screen, report("quenchip", 0xE000, long))

        # The rows the long text took become blank, on black: tmux-256color's entry does not
        # say that erased cells take the background colour, so every cell is written.
        pane.keys("Enter")
        expected = report("quenchip", 0xF000, last)
        rows = model_rows(expected)

        def whole_report():
            shown = pane.capture_written()
            return shown if all(shown.text(row) == rows[row - 1][0] for row in range(2, 26)) else None

        screen = wait_until(whole_report, "the last report, every row of it")
        self.assert_rows(screen, expected)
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
        text = "Found in the middle"
        for name in ("quenchip", "quenlow"):
            with self.subTest(program=name):
                if name == "quenlow":
                    memory = ["--image", self.images.dump({0x7000: text.encode()}, 0xFFFF)]
                else:
                    memory = ["--rom", self.images.rom({0x7000: text.encode()})]
                pane = self.pane([program(name), *memory], say=True)
                self.wait_for_title(pane)
                pane.keys("a")
                screen = self.wait_for_report(pane, text)
                self.assert_rows(screen, report(name, 0x7000, text, first=True))
                pane.keys("b")
                self.assert_ended(pane)
                screen = pane.wait_for_text(9, "[exit 0]")
                self.assert_terminal_as_found(pane)
                self.assert_rows(screen, screens.screen("completion", name), first_row=1, last_row=8)

    def test_a_terminal_of_24_rows_shows_rows_1_to_24(self):
        text = "Found on 24 rows"
        rom = self.images.rom({0x5000: text.encode()})
        pane = self.pane([program("quenchip"), "--rom", rom], height=24, say=True)
        screen = self.wait_for_title(pane)
        self.assertEqual(screen.height, 24)
        title = title_rows("quenchip")
        self.assertEqual(screen.text(2), title[1][0])
        self.assertEqual(screen.text(5), title[4][0])
        self.assertEqual(screen.colours(24), title[23][1])
        pane.keys("a")
        screen = self.wait_for_report(pane, text)
        self.assert_rows(screen, report("quenchip", 0x5000, text), last_row=24)
        pane.keys("b")
        self.assert_ended(pane)
        screen = pane.wait_for_text(9, "[exit 0]")
        self.assert_terminal_as_found(pane)
        self.assertEqual(screen.text(2), screens.profile("quenchip")["completion"])


if __name__ == "__main__":
    unittest.main()
