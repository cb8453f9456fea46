"""Signals and resizes while a program runs: ending signals leave the terminal as found
and end the program by that signal; Ctrl-Z suspends and resumes; a resize is no key."""
import os
import signal
import unittest

from harness import PaneTest, program

TEXT = "A message to wait on"
SECOND = "And then another one"


class SignalsTest(PaneTest):
    def setUp(self):
        super().setUp()
        self.rom = self.images.rom({0x2000: TEXT.encode(), 0x3000: SECOND.encode()})

    def start(self, at_report=True, **options):
        pane = self.pane([program("quenchip"), "--rom", self.rom], **options)
        self.wait_for_title(pane)
        if at_report:
            pane.keys("k")
            self.wait_for_report(pane, TEXT)
        return pane

    def test_ending_signals_restore_the_terminal_and_end_by_the_signal(self):
        cases = [
            ("Ctrl-C at the title", True, "C-c", signal.SIGINT),
            ("Ctrl-\\ in a report", False, "C-\\", signal.SIGQUIT),
            ("SIGTERM in a report", False, None, signal.SIGTERM),
            ("SIGHUP in a report", False, None, signal.SIGHUP),
        ]
        for name, at_title, key, number in cases:
            with self.subTest(name):
                pane = self.start(at_report=not at_title)
                if key:
                    pane.keys(key)
                else:
                    os.kill(pane.program_pid(), number)
                self.assert_ended(pane, f"signal {int(number)}")
                self.assert_terminal_as_found(pane)
                self.assertEqual(pane.stderr(), "")

    def test_ctrl_z_suspends_and_resumes_with_the_screen_redrawn(self):
        pane = self.start()
        pane.keys("C-z")
        pane.wait_for(lambda s: "[stopped]" in s.all_text(), "the runner to see the program stopped")
        self.assert_terminal_as_found(pane)
        pane.keys("Enter")
        self.wait_for_report(pane, TEXT)
        self.assert_terminal_taken(pane)
        pane.keys("x")
        self.wait_for_report(pane, SECOND)
        pane.keys("x")
        self.assert_ended(pane)

    def test_a_resize_does_not_end_a_pause_and_growing_back_redraws(self):
        pane = self.start()
        before = pane.capture()
        pane.resize(100, 30)
        pane.wait_for(lambda s: s.width == 100, "the wider pane")
        self.wait_for_report(pane, TEXT)
        pane.resize(60, 20)
        pane.wait_for(lambda s: s.width == 60 and s.text(9) == " " + TEXT and s.text(17) == "Press a key",
                      "the report's top-left part in the small pane")
        pane.resize(80, 25)
        screen = pane.wait_for(lambda s: s.width == 80 and s.text(17) == "Press a key", "the report again")
        self.assert_same_screen(screen, before)
        self.assert_running(pane)
        pane.keys("x")
        self.wait_for_report(pane, SECOND)


if __name__ == "__main__":
    unittest.main()
