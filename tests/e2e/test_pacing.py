"""The pace of what the programs send, read from the bytes the pane receives: a key
pressed once each report is whole on the screen brings the next report as one change of
the screen, never a blank one in between; on a slow line the title keeps to half of what
the line carries, counted against the program's own clock."""
import os
import unittest

from support import proc
from support.terminal_stream import wait_for_seconds
from support.tmux import WAIT_SECONDS, PaneTest, program
from support.waits import wait_until_steady

TEXTS = ["The first message", "A second one", "And then the third", "Four is here", "Five, the last one"]
HEADING = b"Message found at chip segment/offset:"


class PacingTest(PaneTest):
    def start_piped(self, argv):
        """The program in a pane at its title, with all it sends from then on saved; gives
        the pane and a reader of what was saved so far."""
        pane = self.pane(argv)
        self.wait_for_title(pane)
        saved = os.path.join(self.images.dir, "sent")
        pane.pipe_output(f"cat > {saved}")

        def sent():
            try:
                with open(saved, "rb") as f:
                    return f.read()
            except FileNotFoundError:
                return b""

        return pane, sent

    def test_a_key_at_a_time_brings_the_next_report_without_a_blank_screen(self):
        """Were the report's clearing shown before the next report, the rows of a report
        would be blank between two, and the next would send its heading again: a paced walk
        sends the heading once, as a walk with its keys typed ahead does."""
        # The messages side by side: from one report to the next the walk takes no time.
        rom = self.images.rom({0x100: b"\0".join(text.encode() for text in TEXTS)})
        pane, sent = self.start_piped([program("quenchip"), "--rom", rom])
        pid = pane.program_pid()
        pane.keys("k")
        for text in TEXTS:
            self.wait_for_report(pane, text)
            # As a person reads it: the key comes frames after the report, not within one.
            wait_until_steady(lambda: len(sent()), "the report's bytes to end", still=0.1,
                              ready=lambda: proc.waits_without_time_limit(pid))
            pane.keys("x")
        self.assert_ended(pane)
        pane.stop_piping()
        self.assertEqual(sent().count(HEADING), 1, "the report's heading sent again: its rows were blanked")

    def test_on_a_slow_line_the_title_sends_at_most_half_of_what_it_carries(self):
        """At 9600 baud a line carries 960 bytes a second: the title sends at most 480 in
        each second of its own clock, the last frame's bytes aside."""
        seconds = 4
        rom = self.images.rom({0x1000: TEXTS[0].encode()})
        pane, sent = self.start_piped(["/bin/sh", "-c", 'stty 9600 && exec "$@"', "sh", program("quenchip"), "--rom", rom])
        # The first frame, every cell, takes the line some seconds.
        marks = wait_for_seconds(sent, seconds, WAIT_SECONDS + 3 * seconds)
        self.assert_running(pane)
        pane.stop_piping()
        written = marks[seconds + 1] - marks[1]
        self.assertLessEqual(written, 480 * seconds + 240, f"bytes in {seconds} s at 9600 baud")
        self.assertGreater(written, 0)


if __name__ == "__main__":
    unittest.main()
