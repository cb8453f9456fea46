"""A whole walk of quenchip over SeaBIOS's ROM image (Debian package seabios), checked
against the rule of what counts as a message, applied here independently."""
import os
import unittest

from support.messages import SEABIOS, expected_messages
from support.tmux import Pane, PaneTest, program


class SeabiosWalkTest(PaneTest):
    def test_walk_over_the_seabios_rom(self):
        if not os.path.exists(SEABIOS):
            self.fail(f"{SEABIOS} is missing: install Debian's seabios package")
        with open(SEABIOS, "rb") as f:
            rom = f.read()
        messages = expected_messages(rom[-0x10000:])
        self.assertGreater(len(messages), 3)

        with Pane([program("quenchip"), "--rom", SEABIOS]) as pane:
            self.wait_for_title(pane)
            pane.keys("Enter")
            for offset, text in messages[:3]:
                with self.subTest(offset=hex(offset)):
                    # Rows the last report showed alike are not sent again, and a capture may
                    # catch a frame half written: wait for the last row that differs, the hex length.
                    length_row = 12 + (len(text) >= 80) + (len(text) > 80)
                    screen = pane.wait_for(
                        lambda s: s.text(5) == f"***F000:{offset:X}***"
                        and s.text(length_row + 2) == f" {len(text):X} in hexdecimal.",
                        f"the report at F000:{offset:X}")
                    pane.keys("Enter")
                    body = screen.text(9)[1:] if len(text) < 80 else screen.text(10) + screen.text(11)
                    self.assertEqual(body.rstrip(), text.rstrip())
                    self.assertEqual(screen.text(length_row), f" {len(text)}")
            # The keys for every report but the last, sent at once: each ends one pause.
            rest = len(messages) - 3
            if rest > 1:
                pane.keys_repeated(rest - 1, "x")
            offset, text = messages[-1]
            pane.wait_for(lambda s: s.text(5) == f"***F000:{offset:X}***", f"the last report, at F000:{offset:X}")
            self.assert_running(pane)
            pane.keys("x")
            self.assert_ended(pane)


if __name__ == "__main__":
    unittest.main()
