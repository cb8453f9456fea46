"""Each program's whole run, title to completion, under Valgrind's memcheck: no invalid
access, no use of undefined values, no memory lost."""
import os
import shutil
import unittest

from support.tmux import Pane, PaneTest, program

SLOW_WAIT = 60  # a run under memcheck is some twenty times slower
ERRORS = 99


class ValgrindTest(PaneTest):
    def test_whole_runs_under_memcheck(self):
        if shutil.which("valgrind") is None:
            self.fail("valgrind is not installed (Debian package valgrind)")
        texts = ["A first short message", "This one is longer than the screen is wide, so the report puts it whole "
                 "on the next row", "And one more to end"]
        messages = {0x1000 * (i + 1): t.encode() for i, t in enumerate(texts)}
        cases = [("quenchip", "--rom", self.images.rom(messages)),
                 ("quenlow", "--image", self.images.dump(messages, 0xFFFF))]
        # Arrows, function keys and Alt combinations go through the key decoding too.
        keys = ["k", "Up", "F5", "M-x"]
        for name, option, image in cases:
            with self.subTest(name):
                log = os.path.join(self.images.dir, f"{name}.memcheck")
                argv = [shutil.which("valgrind"), f"--error-exitcode={ERRORS}", "--leak-check=full",
                        "--errors-for-leak-kinds=definite,indirect,possible", f"--log-file={log}",
                        program(name), option, image]
                with Pane(argv) as pane:
                    self.wait_for_title(pane, SLOW_WAIT)
                    for key, text in zip(keys, texts):
                        pane.keys(key)
                        self.wait_for_report(pane, text, SLOW_WAIT)
                    pane.keys(keys[len(texts)])
                    ended = pane.ended(SLOW_WAIT)
                with open(log) as f:
                    report = f.read()
                self.assertEqual(ended, ("exit 0", "modes restored"), report)
                self.assertIn("ERROR SUMMARY: 0 errors", report)


if __name__ == "__main__":
    unittest.main()
