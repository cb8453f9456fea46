"""NO_COLOR set and not empty: every cell of every screen in the terminal's own colours,
with no bold, on 16 and on 8 colours; set but empty, the colours as always."""
import unittest

from harness import Images, Pane, coloured, program

ENV = "/usr/bin/env"
TEXT = "Plain words for plain cells"


class NoColorTest(unittest.TestCase):
    def setUp(self):
        self.images = Images()
        self.addCleanup(self.images.close)

    def assert_no_colour(self, screen, what):
        for row in range(1, screen.height + 1):
            attributes = {(c.fg, c.bg, c.bold) for c in screen.rows[row - 1]}
            self.assertEqual(attributes, {(None, None, False)}, f"{what}, row {row}: {screen.text(row)!r}")

    def test_every_screen_without_colour(self):
        cases = [("quenchip", "ROMBIOS Scan Complete.", "tmux-256color"), ("quenlow", "RAM Scan Complete.", "screen")]
        for name, complete, term in cases:
            with self.subTest(program=name, term=term):
                if name == "quenlow":
                    memory = ["--image", self.images.dump({0x100: TEXT.encode()}, 0xFFFF)]
                else:
                    memory = ["--rom", self.images.rom({0x100: TEXT.encode()})]
                with Pane([ENV, "NO_COLOR=1", program(name), *memory], term=term) as pane:
                    self.assert_no_colour(pane.wait_for_text(24, "Press a key..."), "the title")
                    pane.keys("a")
                    screen = pane.wait_for_text(17, "Press a key")
                    self.assertEqual(screen.text(9), " " + TEXT)
                    self.assert_no_colour(screen, "the report")
                    pane.keys("b")
                    self.assertEqual(pane.ended(), ("exit 0", "modes restored"))
                    screen = pane.wait_for_text(2, complete)
                    self.assert_no_colour(screen, "the completion screen")

    def test_set_but_empty_changes_nothing(self):
        rom = self.images.rom({})
        with Pane([ENV, "NO_COLOR=", program("quenchip"), "--rom", rom]) as pane:
            screen = pane.wait_for_text(24, "Press a key...")
            self.assertEqual(screen.colours(24), coloured("Press a key...", 7))
            self.assertEqual(screen.backgrounds(24), {0})


if __name__ == "__main__":
    unittest.main()
