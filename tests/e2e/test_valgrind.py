"""Each program's whole run, title to completion, under Valgrind's memcheck: no invalid
access, no use of undefined values, no memory lost."""
import os
import shutil
import unittest

from harness import Images, Pane, program

SLOW_WAIT = 60  # a run under memcheck is some twenty times slower
ERRORS = 99


class ValgrindTest(unittest.TestCase):
    def test_whole_runs_under_memcheck(self):
        if shutil.which("valgrind") is None:
            self.fail("valgrind is not installed (Debian package valgrind)")
        texts = ["A first short message", "This one is longer than the screen is wide, so the report puts it whole "
                 "on the next row", "And one more to end"]
        images = Images()
        self.addCleanup(images.close)
        messages = {0x1000 * (i + 1): t.encode() for i, t in enumerate(texts)}
        cases = [("quenchip", "--rom", images.rom(messages)), ("quenlow", "--image", images.dump(messages, 0xFFFF))]
        # Arrows, function keys and Alt combinations go through the key decoding too.
        keys = ["k", "Up", "F5", "M-x"]
        for name, option, image in cases:
            with self.subTest(name):
                log = os.path.join(images.dir, f"{name}.memcheck")
                argv = [shutil.which("valgrind"), f"--error-exitcode={ERRORS}", "--leak-check=full",
                        "--errors-for-leak-kinds=definite,indirect,possible", f"--log-file={log}",
                        program(name), option, image]
                with Pane(argv) as pane:
                    pane.wait_for_text(24, "Press a key...", SLOW_WAIT)
                    for key, text in zip(keys, texts):
                        pane.keys(key)
                        pane.wait_for(lambda s: text[:40] in s.all_text() and "Press a key" in s.all_text(),
                                      f"the report of {text!r}", SLOW_WAIT)
                    pane.keys(keys[len(texts)])
                    ended = pane.ended(SLOW_WAIT)
                with open(log) as f:
                    report = f.read()
                self.assertEqual(ended, ("exit 0", "modes restored"), report)
                self.assertIn("ERROR SUMMARY: 0 errors", report)


if __name__ == "__main__":
    unittest.main()
