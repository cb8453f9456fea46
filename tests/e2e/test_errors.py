"""Runs that cannot do their job: a one-line report on standard error, nothing drawn,
the terminal as found, exit status 1; a wrong command line exits with status 2."""
import os
import shutil
import subprocess
import unittest

from support.tmux import Pane, PaneTest, program

INSTEAD = "; use --image FILE or --rom FILE instead"
NOT_A_TERMINAL = "it is not a terminal; run the program in one"
FILE_OPTIONS = "give a ROM image as --rom FILE, a memory dump as --image FILE"
# Runs the program after a shell command: sh -c WITH_SHELL sh COMMAND PROGRAM ARGS...
WITH_SHELL = 'eval "$1"; shift; exec "$@"'


class ErrorsTest(PaneTest):
    def setUp(self):
        super().setUp()
        self.rom = self.images.rom({0x100: b"Never shown at all"})

    def assert_report(self, argv, report, **pane_options):
        """Runs argv in a pane; the program must end with status 1 and exactly report on
        standard error, drawing nothing and leaving the terminal's modes as found."""
        with Pane(argv, **pane_options) as pane:
            self.assert_ended(pane, "exit 1")
            self.assertEqual(pane.stderr(), report + "\n")
            self.assertEqual(pane.capture().all_text().strip(), "", "nothing drawn")
            self.assert_terminal_as_found(pane)

    def test_terminal_that_cannot_be_used(self):
        """Refused before the image is read, which may wait: with a FIFO that no writer
        opens, the report comes all the same."""
        fifo = os.path.join(self.images.dir, "fifo")
        os.mkfifo(fifo)
        # A sanitized build's check of a class's vptr probes memory through a pipe of its
        # own, and reports a fault when the descriptors' limit leaves it none: not checked
        # there (the option concerns sanitized builds only).
        vptr_unchecked = self.images.write("ubsan.supp", b"vptr:*\n")
        ubsan = ":".join(o for o in [os.environ.get("UBSAN_OPTIONS", ""), f"suppressions={vptr_unchecked}"] if o)
        # Each case: the pane's options, a shell command run before the program (or none), the report.
        cases = [
            ("standard input", dict(stdin_null=True), None, f"quenchip: cannot use standard input: {NOT_A_TERMINAL}"),
            ("standard output", dict(stdout_file=True), None,
             f"quenchip: cannot use standard output: {NOT_A_TERMINAL}, or use --list for the messages as lines of text"),
            ("standard input open for writing only", {}, 'exec 0>"$(tty)"',
             "quenchip: cannot use standard input: it is the terminal opened for writing only, so no key can be read"),
            ("standard output open for reading only", {}, 'exec 1<"$(tty)"',
             "quenchip: cannot use standard output: it is the terminal opened for reading only, so nothing can be "
             "shown"),
            ("unknown type", dict(term="no-such-terminal"), None,
             'quenchip: cannot use the terminal: type "no-such-terminal" is not known to the terminfo database'),
            ("a type longer than terminfo takes", dict(term="x" * 600), None,
             "quenchip: cannot use the terminal: its type's name (TERM) is 600 characters long; no terminal type "
             "has a name over 512"),
            ("no cursor placing", dict(term="dumb"), None,
             'quenchip: cannot use the terminal: type "dumb" cannot place the cursor'),
            ("too many open files", {}, f"export UBSAN_OPTIONS='{ubsan}'; ulimit -n 5",
             "quenchip: cannot use the terminal: too many open files: ulimit -n allows 5, and the program needs 3 "
             "more than it has open"),
            ("size unknown", {}, "stty rows 0 cols 0",
             'quenchip: cannot use the terminal: its size is not known (the system gives 0 rows and 0 columns); '
             'set it, for example with "stty rows 25 cols 80"'),
            ("narrow and short", dict(width=70, height=20), None,
             "quenchip: terminal too small: it has 70 columns and 20 rows; it needs at least 80 columns and 24 rows"),
            ("one row short", dict(width=120, height=23), None,
             "quenchip: terminal too small: it has 120 columns and 23 rows; it needs at least 80 columns and 24 rows"),
        ]
        for source in (self.rom, fifo):
            quenchip = [program("quenchip"), "--rom", source]
            for name, options, before, report in cases:
                with self.subTest(name, source=source):
                    argv = quenchip if before is None else ["/bin/sh", "-c", WITH_SHELL, "sh", before, *quenchip]
                    self.assert_report(argv, report, **options)

    def test_images_that_cannot_be_read(self):
        directory = os.path.join(self.images.dir, "a-directory")
        os.mkdir(directory)
        empty = self.images.write("empty.bin", b"")
        low_memory = self.images.write("640k.bin", bytes(0xA0000))
        missing = os.path.join(self.images.dir, "missing.bin")
        fifo = os.path.join(self.images.dir, "fifo")
        os.mkfifo(fifo)
        # A FIFO is opened without waiting; the writer that comes closes it at once.
        writer = subprocess.Popen(["sh", "-c", f": > '{fifo}'"])
        self.addCleanup(lambda: (writer.kill(), writer.wait()))
        cases = [
            ("--image", missing, "memory", "No such file or directory"),
            ("--rom", directory, "ROM", "it is a directory"),
            ("--rom", empty, "ROM", "it is empty"),
            ("--image", "/dev/null", "memory", "it is empty"),
            ("--rom", fifo, "ROM", "it is empty"),
            ("--rom", "/dev/zero", "ROM", "it is larger than 256 MB, more than any ROM"),
            ("--image", low_memory, "memory", "it covers 0-9FFFF, none of the searched addresses F0000-FFFFF"),
        ]
        for option, path, kind, why in cases:
            with self.subTest(option=option, why=why):
                self.assert_report([program("quenchip"), option, path], f'quenchip: cannot read {kind} image "{path}": {why}')

    def test_outside_text_in_a_report_is_escaped_and_keeps_to_one_line(self):
        """A file name, an argument and a terminal type as given, in one report line."""
        texts = [
            (b"\x1b[2J\x1b[H", rb"\x1B[2J\x1B[H"),  # clears the screen
            (b"\x1b]0;owned\x07", rb"\x1B]0;owned\x07"),  # sets the window's title
            (b"two\nlines", rb"two\nlines"),
            (b"\xc2\x9b" b"31m \x7f \xff \xe2\x80\xae", rb"\u009B31m \x7F \xFF \u202E"),
        ]
        for text, shown in texts:
            with self.subTest(text=text):
                done = subprocess.run([program("quenchip"), "--image", text], capture_output=True, stdin=subprocess.DEVNULL)
                self.assertEqual((done.returncode, done.stderr),
                                 (1, b'quenchip: cannot read memory image "' + shown + b'": No such file or directory\n'))
                done = subprocess.run([program("quenchip"), text], capture_output=True, stdin=subprocess.DEVNULL)
                self.assertEqual((done.returncode, done.stderr),
                                 (2, b'quenchip: unknown argument "' + shown + b'": ' + FILE_OPTIONS.encode() +
                                  b" (see quenchip --help)\n"))
                with Pane([program("quenchip"), "--rom", self.rom], term=os.fsdecode(text)) as pane:
                    self.assert_ended(pane, "exit 1")
                    with open(pane.stderr_path, "rb") as f:
                        self.assertEqual(f.read(), b'quenchip: cannot use the terminal: type "' + shown +
                                         b'" is not known to the terminfo database\n')

    def test_an_unreadable_image(self):
        os.chmod(self.rom, 0)
        argv = [program("quenchip"), "--rom", self.rom]
        if os.geteuid() == 0:
            if shutil.which("setpriv") is None:
                self.skipTest("root reads any file, and setpriv is not there to drop that")
            argv = ["/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"] + argv
        self.assert_report(argv, f'quenchip: cannot read ROM image "{self.rom}": Permission denied')

    def test_this_machines_memory_that_cannot_be_read(self):
        what = "quenlow: cannot read this machine's memory: "
        if not os.path.exists("/dev/mem"):
            for name in ("quenlow", "quenchip"):
                with self.subTest(name):
                    self.assert_report([program(name)], f"{name}: cannot read this machine's memory: "
                                       f"/dev/mem does not exist on this system{INSTEAD}")
            return
        if not os.access("/dev/mem", os.R_OK):
            self.assert_report([program("quenlow")], what + "opening /dev/mem is not permitted "
                               f"(it needs root, and a kernel that allows it){INSTEAD}")
            return
        # Root on a machine with /dev/mem: the memory above 1 MB that segment FFFF reaches
        # is refused, as Linux does unless built without that restriction.
        with Pane([program("quenlow")]) as pane:
            screen = pane.wait_for(lambda s: pane.ending() is not None or s.text(24), "an end or a title")
            if screen.text(24):
                self.skipTest("this kernel lets programs read the memory above 1 MB")
            self.assert_ended(pane, "exit 1")
            self.assertEqual(pane.stderr(), what + "/dev/mem refuses address 100000 and above: Linux does not "
                             f"let programs read the memory above 1 MB{INSTEAD}\n")


class CommandLineTest(unittest.TestCase):
    def run_program(self, *args):
        return subprocess.run([program("quenchip"), *args], capture_output=True, text=True, stdin=subprocess.DEVNULL)

    def test_usage_errors_exit_with_status_2(self):
        cases = [
            (["--bogus"], 'unknown argument "--bogus"'),
            (["-x"], 'unknown argument "-x"'),
            (["-l", "bios.bin"], f'unknown argument "bios.bin": {FILE_OPTIONS}'),
            (["--", "--list"], f'unknown argument "--list": {FILE_OPTIONS}'),
            (["--=x"], 'unknown argument "--=x": it names no option'),
            (["--image"], "--image needs a FILE"),
            (["--rom="], "--rom needs a FILE"),
            (["--list=all"], "--list takes no value"),
            (["--rom", "a", "--image", "b"], "give one memory source only: --image FILE or --rom FILE"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                done = self.run_program(*args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr, f"quenchip: {message} (see quenchip --help)\n")
                self.assertEqual(done.stdout, "")

    def test_help_and_version(self):
        help_text = self.run_program("--help")
        self.assertEqual((help_text.returncode, help_text.stderr), (0, ""))
        self.assertTrue(help_text.stdout.startswith("Usage: quenchip [-l] [--image FILE | --rom FILE]\n"), help_text.stdout)
        lines = help_text.stdout.splitlines()
        self.assertEqual([line for line in lines if len(line) > 80], [], "every line fits 80 columns")
        # Where problems go: the repository's tracker, or the README's section on it.
        self.assertRegex(" ".join(help_text.stdout.split("\n\n")[-1].split()),
                         r"^(Report problems in the issue tracker of the project's repository: \S+|To report a "
                         r'problem, see "Reporting problems" in the README that comes with Quenlix\.)$')
        for option in ("--list", "--image FILE", "--rom FILE", "--help", "--version", "NO_COLOR", "Examples:"):
            self.assertIn(option, help_text.stdout)
        # What each source reads, as far as quenchip reads it.
        self.assertIn("its last 64 KB are searched", help_text.stdout)
        self.assertNotIn("read to its end", help_text.stdout)

        version = self.run_program("--version")
        self.assertEqual((version.returncode, version.stderr), (0, ""))
        name, copyright_line, licence = version.stdout.splitlines()
        self.assertEqual(name, "quenchip (Quenlix) 1.01")
        self.assertRegex(copyright_line, r"^Copyright \(C\) 20\d\d ")
        self.assertRegex(licence, "^License MIT")

        for short, long in (("-h", help_text), ("-V", version)):
            with self.subTest(short):
                self.assertEqual(self.run_program(short).stdout, long.stdout)
        # With --, what follows is no option, though it looks like one.
        self.assertEqual(self.run_program("--version", "--").stdout, version.stdout)


if __name__ == "__main__":
    unittest.main()
