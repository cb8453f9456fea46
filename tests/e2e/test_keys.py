"""Keys as terminals spell them: each key, each mouse report and each answer string a
terminal sends is one keystroke, in a UTF-8 locale and in one of single bytes; and the
keys typed with the run's last key are left for the shell."""
import unittest

from support import proc
from support.tmux import PaneTest, program
from support.waits import wait_until

ENV = "/usr/bin/env"
OSC_COLOUR = b"\x1b]11;rgb:0000/0000/0000"

# What a terminal sends, by what sends it, in a UTF-8 locale.
UTF8_SPELLINGS = [
    ("Alt with a character beyond ASCII", b"\x1b\xc3\xa9"),
    ("urxvt's Meta-Up", b"\x1b\x1b[A"),
    ("Ctrl-F1 as a single shift with a parameter", b"\x1bO5P"),
    ("an X10 mouse report", b"\x1b[M !!"),
    ("an SGR mouse report", b"\x1b[<0;10;5M"),
    ("a colour answer to BEL", OSC_COLOUR + b"\x07"),
    ("a colour answer to ST", OSC_COLOUR + b"\x1b\\"),
    ("an answer string longer than any key", b"\x1b]0;" + b"t" * 300 + b"\x07"),
    ("a DCS answer", b"\x1bP1$r0m\x1b\\"),
    ("an APC string", b"\x1b_abc\x1b\\"),
    ("a PM string", b"\x1b^abc\x1b\\"),
    ("an SOS string", b"\x1bXabc\x1b\\"),
    ("Up with its CSI as a UTF-8 character", b"\xc2\x9bA"),
]
# And where each byte is a character of its own.
SINGLE_BYTE_SPELLINGS = [
    ("Up with an 8-bit CSI", b"\x9bA"),
    ("an 8-bit colour answer", b"\x9d11;rgb:0000/0000/0000\x9c"),
    ("Alt with a character beyond ASCII", b"\x1b\xe9"),
]


class KeysTest(PaneTest):
    def test_each_spelling_of_a_key_ends_exactly_one_pause(self):
        for locale, spellings in [("C.UTF-8", UTF8_SPELLINGS), ("C", SINGLE_BYTE_SPELLINGS)]:
            with self.subTest(locale=locale):
                texts = [f"Message number {i} is here" for i in range(len(spellings) + 1)]
                rom = self.images.rom({0x400 * (i + 1): t.encode() for i, t in enumerate(texts)})
                pane = self.pane([ENV, f"LC_ALL={locale}", program("quenchip"), "--rom", rom])
                self.wait_for_title(pane)
                pid = proc.descendant(pane.program_pid(), "quenchip")
                pane.keys("Down")
                self.wait_for_report(pane, texts[0])
                for (name, spelling), following in zip(spellings, texts[1:]):
                    with self.subTest(name):
                        pane.send_bytes(spelling)
                        self.wait_for_report(pane, following)
                        # Every byte read, nothing of a key left over: the report after it, no later one.
                        wait_until(lambda: pane.unread_input() == 0 and proc.waits_without_time_limit(pid),
                                   "the program to wait for the next key")
                        self.assertEqual(pane.capture().text(9), " " + following)
                pane.keys("Space")
                self.assert_ended(pane)
                pane.close()

    def test_keys_typed_with_the_last_key_are_left_for_the_shell(self):
        text = "The only message"
        rom = self.images.rom({0x100: text.encode()})
        # The shell after the program reads what is left of the typing, 8 bytes.
        then = "head -c 8 | od -An -c"
        pane = self.pane(["/bin/sh", "-c", f'"$0" --rom "$1"; {then}', program("quenchip"), rom], say=True)
        self.wait_for_title(pane)
        pane.keys("k")
        self.wait_for_report(pane, text)
        pane.keys("x", "echo hi", "Enter")  # typed in one go, as fast typing or a paste comes
        self.assert_ended(pane)
        lines = pane.lines()
        self.assertIn("   e   c   h   o       h   i  \\r", lines)


if __name__ == "__main__":
    unittest.main()
