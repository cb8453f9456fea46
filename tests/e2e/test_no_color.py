"""NO_COLOR set and not empty: every cell of every screen in the terminal's own colours,
with no bold, on 16 and on 8 colours; set but empty, the colours as always."""
import unittest

from support.screens import model_rows, profile, screen as model
from support.tmux import PaneTest, program

ENV = "/usr/bin/env"
TEXT = "Plain words for plain cells"


class NoColorTest(PaneTest):
    def assert_no_colour(self, screen, what):
        for row in range(1, screen.height + 1):
            attributes = {(c.fg, c.bg, c.bold) for c in screen.rows[row - 1]}
            self.assertEqual(attributes, {(None, None, False)}, f"{what}, row {row}: {screen.text(row)!r}")

    def test_every_screen_without_colour(self):
        for name, term in [("quenchip", "tmux-256color"), ("quenlow", "screen")]:
            with self.subTest(program=name, term=term):
                if name == "quenlow":
                    memory = ["--image", self.images.dump({0x100: TEXT.encode()}, 0xFFFF)]
                else:
                    memory = ["--rom", self.images.rom({0x100: TEXT.encode()})]
                pane = self.pane([ENV, "NO_COLOR=1", program(name), *memory], term=term)
                self.assert_no_colour(self.wait_for_title(pane), "the title")
                pane.keys("a")
                self.assert_no_colour(self.wait_for_report(pane, TEXT), "the report")
                pane.keys("b")
                self.assert_ended(pane)
                self.assert_no_colour(pane.wait_for_text(2, profile(name)["completion"]), "the completion screen")

    def test_set_but_empty_changes_nothing(self):
        pane = self.pane([ENV, "NO_COLOR=", program("quenchip"), "--rom", self.images.rom({})])
        screen = self.wait_for_title(pane)
        self.assertEqual(screen.colours(24), model_rows(model("title", "quenchip"))[23][1])
        self.assertEqual(screen.backgrounds(24), {0})


if __name__ == "__main__":
    unittest.main()
