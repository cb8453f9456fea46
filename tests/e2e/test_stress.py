"""The host programs under load and faults: a flood of keystrokes, a segment of messages
only, resizes of every kind, the terminal closed under the program, ending signals in
each phase, and a memory image that shrinks while the program runs."""
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from support import proc
from support.terminal_stream import wait_for_seconds
from support.tmux import WAIT_SECONDS, PaneTest, program
from support.waits import wait_until

MESSAGE = b"ab cd\0"  # the shortest message there is, with its end: 10922 fit in a segment
REPORTS = 0x10000 // len(MESSAGE)
KEY_MIX = ["x", "Up", "F5", "M-x", "Enter", "Home", "NPage", "F12", "C-Left", "y"]


def messages_only():
    """A segment that is one message after another: report n (from 1) is at offset 6 (n - 1)."""
    return {0: MESSAGE * REPORTS}


def location(report, prefix="***F000:"):
    return f"{prefix}{(report - 1) * len(MESSAGE):X}***"


def end_if_left(pid):
    """Kills a program that a failed test left running."""
    if proc.state(pid) is not None:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def with_asan_options(*options):
    """The start of an argv that runs a program with these ASAN_OPTIONS added to the ones
    in force (they concern sanitized builds only)."""
    merged = ":".join(o for o in [os.environ.get("ASAN_OPTIONS", ""), *options] if o)
    return [shutil.which("env"), f"ASAN_OPTIONS={merged}"]


class StressCase(PaneTest):
    def quenchip(self, messages, **options):
        pane = self.pane([program("quenchip"), "--rom", self.images.rom(messages)], **options)
        self.wait_for_title(pane)
        return pane

    @staticmethod
    def wait_for_report_number(pane, report, prefix="***F000:", seconds=30):
        """Waits until report number report (from 1) of messages_only() is drawn to its end."""
        return pane.wait_for(lambda s: s.text(5) == location(report, prefix) and s.text(17) == "Press a key",
                             f"report {report}, at {location(report, prefix)}", seconds)

    def hold_in_the_walk(self, pane, pid):
        """Starts the walk with a key queued for every report and holds it in the middle
        of drawing; returns the release. The walk never waits with its keys queued, but
        it is too quick to catch by timing: a terminal that takes no more output (its
        tmux server stopped) holds it. A failure releases it too, so the clean-up can
        reach the server."""
        pane.keys("k")
        pane.keys_repeated(REPORTS, "x")
        deadline = time.monotonic() + 10
        while True:  # no pause between looks: the whole walk takes under a second
            row = pane.capture().text(5)
            if row.startswith("***F000:") and row != location(1):
                break
            self.assertLess(time.monotonic(), deadline, "the walk did not start")
        server = int(pane.state("pid"))
        os.kill(server, signal.SIGSTOP)
        released = []

        def release(how=signal.SIGCONT):
            if not released:
                released.append(True)
                os.kill(server, how)

        self.addCleanup(release)
        wait_until(lambda: proc.sleeps_writing(pid), "the walk to fill the stopped terminal's buffer")
        return release


class KeystrokeFloodTest(StressCase):
    def test_ten_thousand_keys_at_once_end_one_pause_each(self):
        self.assertGreater(REPORTS, 10001)
        pane = self.quenchip(messages_only())
        pid = pane.program_pid()
        # One key for the title and 10 000 for reports 1 to 10 000, arrows, function keys
        # and Alt combinations among them: the run must wait at report 10 001.
        pane.keys("k")
        pane.keys_repeated(1000, *KEY_MIX)
        self.wait_for_report_number(pane, 10001)
        wait_until(lambda: proc.sleeps_in_poll(pid), "the key wait of report 10001")
        self.assertEqual(pane.capture().text(5), location(10001), "still at report 10001 once waiting")
        self.assert_running(pane)

        # Keys for all but the last report: the run waits at the last one, not past it.
        pane.keys_repeated(REPORTS - 10001, "z")
        screen = self.wait_for_report_number(pane, REPORTS)
        self.assertEqual(screen.text(9), " ab cd")
        wait_until(lambda: proc.sleeps_in_poll(pid), "the key wait of the last report")
        self.assert_running(pane)
        pane.keys("z")
        self.assert_ended(pane)


class FlatMemoryTest(StressCase):
    def test_ten_thousand_reports_in_flat_memory(self):
        prefix = "***FFFF:"
        pane = self.pane([program("quenlow"), "--image", self.images.dump(messages_only(), 0xFFFF)])
        self.wait_for_title(pane)
        pid = pane.program_pid()
        pane.keys("k")
        self.wait_for_report_number(pane, 1, prefix)
        first = proc.status(pid)
        samples = []

        def sample(screen):
            fields = proc.status(pid)
            samples.append(proc.kib(fields, "VmRSS"))
            return screen.text(5) == location(REPORTS, prefix) and screen.text(17) == "Press a key"

        pane.keys_repeated(REPORTS - 1, "x")
        pane.wait_for(sample, "the last report", 60)
        last = proc.status(pid)
        self.assertGreaterEqual(len(samples), 2)
        # A leak of even a dozen bytes a report would show over 10 000 reports.
        allowance = 128
        self.assertLessEqual(max(samples) - proc.kib(first, "VmRSS"), allowance, f"resident KiB over the run: {samples}")
        self.assertLessEqual(proc.kib(last, "VmHWM") - proc.kib(first, "VmHWM"), allowance, "peak resident KiB")
        pane.keys("x")
        self.assert_ended(pane)


class ResizeTest(StressCase):
    TEXTS = {0x1000: b"The first of two", 0x2000: b"And the second one"}

    def test_resizes_at_the_title_are_no_key_and_redraw_it(self):
        pane = self.quenchip(self.TEXTS)
        before = pane.capture()
        title, prompt = before.text(2), before.text(5)
        pane.resize(120, 40)
        pane.wait_for(lambda s: s.width == 120 and s.text(2) == title and s.text(24) == "Press a key...", "a wider title")
        pane.resize(60, 20)
        pane.wait_for(lambda s: s.width == 60 and s.text(2) == title and s.text(5) == prompt[:60], "the title's top-left part")
        pane.resize(80, 25)
        screen = pane.wait_for(lambda s: s.width == 80 and s.text(24) == "Press a key..." and s.text(25) == before.text(25),
                               "the whole title again")
        for row in (1, 2, 3, 4, 5, 6, 24, 25):
            self.assertEqual(screen.text(row), before.text(row), f"row {row}")
        # Blank cells too: the capture keeps the trailing ones.
        whole = pane.capture(trailing_blanks=True)
        self.assertEqual((whole.width, whole.height), (80, 25))
        self.assertEqual({cell.bg for row in whole.rows for cell in row}, {0}, "every cell on black")
        self.assert_running(pane)
        pane.keys("k")
        screen = pane.wait_for(lambda s: s.text(17) == "Press a key", "the first report")
        self.assertEqual(screen.text(9), " The first of two")

    def test_resizes_during_a_report_end_no_pause_and_redraw_it(self):
        def split_and_join(pane):
            other = pane.split("cat")
            pane.wait_for(lambda s: s.width < 50 and s.text(4) == "Message found at chip segment/offset:"[:s.width],
                          "the report's left part in the narrowed pane")
            pane.kill_pane(other)

        def storm(pane):
            for width, height in [(20, 5), (200, 60), (79, 25), (80, 24), (1, 1), (132, 43)] * 7:
                pane.resize(width, height)
            pane.resize(80, 25)

        for name, action in [("the pane split and joined again", split_and_join), ("a storm of 43 resizes", storm)]:
            with self.subTest(name):
                pane = self.quenchip(self.TEXTS)
                pane.keys("k")
                before = pane.wait_for(lambda s: s.text(9) == " The first of two" and s.text(17) == "Press a key",
                                       "the first report")
                action(pane)
                screen = pane.wait_for(lambda s: s.width == 80 and s.height == 25 and s.text(17) == "Press a key",
                                       "the report at 80 x 25 again")
                self.assert_same_screen(screen, before)
                self.assert_running(pane)
                pane.keys("x")
                pane.wait_for(lambda s: s.text(9) == " And the second one", "the second report, not past it")
                pane.close()

    def test_sizes_of_32768_and_more_from_outside_end_nothing(self):
        """A size set behind tmux's back, as stty rows 40000 sets it: the program goes on,
        and shows the report whole once the size is right again."""
        pane = self.quenchip(self.TEXTS)
        pane.keys("k")
        before = self.wait_for_report(pane, "The first of two")
        pid = pane.program_pid()
        output = os.path.join(self.images.dir, "output")
        pane.pipe_output(f"cat > {output}")

        def written():
            return os.path.getsize(output) if os.path.exists(output) else 0

        for rows, columns in [(40000, 40000), (32768, 80), (25, 32768), (65535, 65535)]:
            with self.subTest(rows=rows, columns=columns):
                so_far = written()
                pane.set_size_behind_tmux(rows, columns)
                wait_until(lambda: pane.ending() is not None or (written() > so_far and proc.waits_without_time_limit(pid)),
                           "the screen sent again, or the program's end")
                self.assert_running(pane)
        pane.stop_piping()
        pane.set_size_behind_tmux(25, 80)
        screen = pane.wait_for(lambda s: s.text(9) == " The first of two" and proc.waits_without_time_limit(pid),
                               "the report at 80 x 25 again")
        self.assert_same_screen(screen, before)
        pane.keys("x")
        self.wait_for_report(pane, "And the second one")

    def test_a_storm_of_resize_signals_is_drawn_at_most_once_a_frame(self):
        """SIGWINCH sent by a shell loop as fast as it goes, at the title: every redraw, a
        frame of every cell, waits for a frame's time like any frame, so in each second of
        the program's own clock (the title's row 5 changes colour once a second) there are
        at most 60 of them."""
        seconds = 3
        pane = self.quenchip(self.TEXTS)
        before = pane.capture()
        pid = pane.program_pid()
        output = os.path.join(self.images.dir, "output")
        pane.pipe_output(f"cat > {output}")

        def sent():
            if not os.path.exists(output):
                return b""
            with open(output, "rb") as f:
                return f.read()

        storm = subprocess.Popen(["/bin/sh", "-c", f"while kill -WINCH {pid} 2>/dev/null; do :; done"])
        self.addCleanup(lambda: storm.poll() is not None or (storm.kill(), storm.wait()))
        marks = wait_for_seconds(sent, seconds, WAIT_SECONDS + 2 * seconds)
        storm.kill()
        storm.wait()
        pane.stop_piping()
        # Each redraw sends the whole title, its prompt too, which no other frame sends again.
        redraws = sent()[marks[1]:marks[seconds + 1]].count(b"Press a key...")
        self.assertGreater(redraws, 0, "the resizes drew the screen again")
        self.assertLessEqual(redraws, 60 * seconds + 2, f"redraws in {seconds} s of the program's clock")
        screen = pane.wait_for(lambda s: s.text(24) == "Press a key..." and s.text(25) == before.text(25),
                               "the whole title after the storm")
        self.assertEqual(screen.text(2), before.text(2))
        self.assert_running(pane)
        pane.keys("k")
        self.wait_for_report(pane, "The first of two")


class ClosedTerminalTest(StressCase):
    def test_the_program_ends_when_its_terminal_closes(self):
        # With SIGHUP ignored, as under nohup, the program must find the terminal gone by reading.
        ignore_hangups = [sys.executable, "-c", "import os, signal, sys; signal.signal(signal.SIGHUP, signal.SIG_IGN); "
                          "os.execv(sys.argv[1], sys.argv[1:])"]
        closed = "quenchip: cannot read the keyboard: the terminal has closed\n"
        # In a sanitized build, LeakSanitizer's check at exit stops the process with a
        # SIGSTOP that the SIGCONT of the terminal's hang-up, when it comes late, cancels:
        # the check then waits for ever. That is the checker's, not the program's.
        no_leak_check = with_asan_options("detect_leaks=0")
        rom = self.images.rom(messages_only())
        cases = [
            ("server killed at the title", "title", "kill-server", False),
            ("pane killed in a report", "report", "kill-pane", False),
            ("tmux killed in the walk, the program drawing", "walk", "SIGKILL", False),
            ("server killed at the title, SIGHUP ignored", "title", "kill-server", True),
            ("pane killed in a report, SIGHUP ignored", "report", "kill-pane", True),
            ("tmux killed in the walk, SIGHUP ignored", "walk", "SIGKILL", True),
        ]
        for name, phase, how, ignored in cases:
            with self.subTest(name):
                pane = self.pane(no_leak_check + (ignore_hangups if ignored else []) + [program("quenchip"), "--rom", rom])
                self.wait_for_title(pane)
                pid = pane.program_pid()
                self.addCleanup(end_if_left, pid)
                if phase == "report":
                    pane.keys("k")
                    self.wait_for_report_number(pane, 1)
                elif phase == "walk":
                    release = self.hold_in_the_walk(pane, pid)
                cpu_before = proc.cpu_seconds(pid)
                used = [0.0]

                def gone():
                    # A zombie's processor time is still there to read: it is the whole.
                    seconds = proc.cpu_seconds(pid)
                    if seconds is not None:
                        used[0] = seconds - cpu_before
                    return proc.state(pid) is None

                if how == "SIGKILL":
                    release(signal.SIGKILL)
                elif how == "kill-pane":
                    pane.kill_pane()
                else:
                    pane.kill_server()
                wait_until(gone, "the program's end after its terminal closed", WAIT_SECONDS,
                           shows=lambda: f"it has used {used[0]:.2f} s of processor time since")
                self.assertLess(used[0], 0.25, "processor seconds used after the terminal closed")
                # Ended by SIGHUP, or by the report of the keyboard gone: both leave at once.
                self.assertIn(pane.stderr(), [closed] if ignored else ["", closed])
                pane.close()


# Every signal whose default action ends a program, each in one phase or more: by a key,
# or sent with kill. "walk, output held" is the walk drawing into a terminal that takes
# no more output; "title, Ctrl-S" the title drawing after the terminal's output was
# stopped (XOFF). In those two the program must end without the output going on.
ENDING_SIGNALS = [
    ("title", "C-c", signal.SIGINT),
    ("title", None, signal.SIGTERM),
    ("title", None, signal.SIGPIPE),
    ("title", None, signal.SIGUSR1),
    ("title", None, signal.SIGSEGV),
    ("title", None, signal.SIGRTMIN),
    ("report", "C-\\", signal.SIGQUIT),
    ("report", "C-c", signal.SIGINT),
    ("report", None, signal.SIGHUP),
    ("report", None, signal.SIGALRM),
    ("report", None, signal.SIGUSR2),
    ("report", None, signal.SIGBUS),
    ("report", None, signal.SIGABRT),
    ("report", None, signal.SIGXFSZ),
    ("report", None, signal.SIGSYS),
    ("walk, output held", None, signal.SIGINT),
    ("walk, output held", None, signal.SIGTERM),
    ("walk, output held", None, signal.SIGHUP),
    ("walk, output held", None, signal.SIGXCPU),
    ("walk, output held", None, signal.SIGFPE),
    ("walk, output held", None, signal.SIGVTALRM),
    ("walk, output held", None, signal.SIGPROF),
    ("title, Ctrl-S", None, signal.SIGTERM),
    ("title, Ctrl-S", None, signal.SIGHUP),
    ("title, Ctrl-S", None, signal.SIGINT),
    ("title, Ctrl-S", None, signal.SIGILL),
    ("title, Ctrl-S", None, signal.SIGTRAP),
    ("title, Ctrl-S", None, signal.SIGIO),
    ("title, Ctrl-S", None, signal.SIGPWR),
    ("title, Ctrl-S", None, signal.SIGRTMAX),
]


class EndingSignalsTest(StressCase):
    def test_ending_signals_in_every_phase_restore_the_terminal_and_end_by_the_signal(self):
        # Sanitized builds catch the fault signals themselves unless told not to; no
        # core files for the signals that would write one.
        start = with_asan_options("handle_segv=0", "handle_sigbus=0", "handle_sigfpe=0") + \
            [shutil.which("prlimit"), "--core=0", program("quenchip"), "--rom", self.images.rom(messages_only())]
        for phase, key, number in ENDING_SIGNALS:
            with self.subTest(f"{signal.Signals(number).name} in the {phase}" + (f" ({key})" if key else "")):
                pane = self.pane(start)
                self.wait_for_title(pane)
                pid = pane.program_pid()
                release = None
                try:
                    if phase == "report":
                        pane.keys("k")
                        self.wait_for_report_number(pane, 1)
                    elif phase == "walk, output held":
                        release = self.hold_in_the_walk(pane, pid)
                    elif phase == "title, Ctrl-S":
                        pane.keys("C-s")
                        release = lambda: pane.keys("C-q")
                        wait_until(lambda: proc.sleeps_writing(pid), "the title to wait on the stopped output")
                    if key:
                        pane.keys(key)
                    else:
                        os.kill(pid, number)
                    # Held, the program waits half a second at most for the terminal (and
                    # the terminal cannot be captured until it takes output again).
                    wait_until(lambda: pane.ending() is not None, "the program's end", WAIT_SECONDS)
                    self.assertEqual(pane.ending(), (f"signal {int(number)}", "modes restored"))
                    self.assertEqual(pane.stderr(), "")
                    if release is None:
                        self.assert_terminal_as_found(pane)
                finally:
                    if release is not None:
                        release()
                    end_if_left(pid)
                    pane.close()


class ShrinkingImageTest(StressCase):
    def test_an_image_cut_short_while_the_program_runs(self):
        first, second = b"Read before it was cut", b"Still the bytes it had"
        image = self.images.dump({0x3000: first, 0x9000: second}, 0xFFFF)
        pane = self.pane([program("quenlow"), "--image", image])
        self.wait_for_title(pane)
        os.truncate(image, 0xFFFF0 + 0x100)  # the segment's first 256 bytes stay
        pane.keys("k")
        pane.wait_for(lambda s: s.text(5) == "***FFFF:3000***" and s.text(9) == " " + first.decode(), "the first report")
        os.truncate(image, 0)
        pane.keys("k")
        pane.wait_for(lambda s: s.text(5) == "***FFFF:9000***" and s.text(9) == " " + second.decode(), "the second report")
        pane.keys("k")
        self.assert_ended(pane)


if __name__ == "__main__":
    unittest.main()
