"""Signals and resizes while a program runs: ending signals leave the terminal as found
and end the program by that signal; Ctrl-Z suspends and resumes; a resize is no key."""
import os
import signal
import unittest

from harness import Images, Pane, program

TEXT = "A message to wait on"
SECOND = "And then another one"


class SignalsTest(unittest.TestCase):
    def setUp(self):
        images = Images()
        self.addCleanup(images.close)
        self.rom = images.rom({0x2000: TEXT.encode(), 0x3000: SECOND.encode()})

    def start(self, at_report=True, **options):
        pane = Pane([program("quenchip"), "--rom", self.rom], **options)
        self.addCleanup(pane.close)
        pane.wait_for_text(24, "Press a key...")
        if at_report:
            pane.keys("k")
            self.wait_for_report(pane, TEXT)
        return pane

    @staticmethod
    def wait_for_report(pane, text):
        return pane.wait_for(lambda s: s.text(9) == " " + text and s.text(17) == "Press a key", f"the report of {text!r}")

    def assert_terminal_as_found(self, pane):
        self.assertEqual(pane.state("alternate_on"), "0", "normal screen")
        self.assertEqual(pane.state("cursor_flag"), "1", "cursor shown")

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
                self.assertEqual(pane.ended(), (f"signal {int(number)}", "modes restored"))
                self.assert_terminal_as_found(pane)
                self.assertEqual(pane.stderr(), "")

    def test_ctrl_z_suspends_and_resumes_with_the_screen_redrawn(self):
        pane = self.start()
        pane.keys("C-z")
        pane.wait_for(lambda s: "[stopped]" in s.all_text(), "the runner to see the program stopped")
        self.assert_terminal_as_found(pane)
        pane.keys("Enter")
        self.wait_for_report(pane, TEXT)
        self.assertEqual(pane.state("alternate_on"), "1")
        self.assertEqual(pane.state("cursor_flag"), "0")
        pane.keys("x")
        self.wait_for_report(pane, SECOND)
        pane.keys("x")
        self.assertEqual(pane.ended(), ("exit 0", "modes restored"))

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
        for row in range(1, 26):
            self.assertEqual(screen.text(row), before.text(row), f"row {row}")
            self.assertEqual(screen.colours(row), before.colours(row), f"colours of row {row}")
        self.assertFalse(os.path.exists(pane.status_path))
        pane.keys("x")
        self.wait_for_report(pane, SECOND)


if __name__ == "__main__":
    unittest.main()
