"""Ctrl-Z and resizes while a program runs: Ctrl-Z suspends and fg resumes, whatever
starts the program; a resize is no key; an ending signal gives the terminal back also
where it is not the program's controlling terminal. (The ending signals in every phase
are in test_stress.)"""
import os
import shutil
import signal
import unittest

from support import proc
from support.tmux import PaneTest, program
from support.waits import wait_until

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

    def test_ctrl_z_and_fg_from_every_kind_of_parent(self):
        """Suspended and resumed again and again, from a job whose first process is the
        program itself, or a shell or su that waits for it: when another process of the
        job stops first, its shell may take the terminal back before the program gives it
        back. "the shell first" makes that order certain."""
        quenchip = f"{program('quenchip')} --rom {self.rom}"
        script = self.images.write("run.sh", f"#!/bin/sh\n{quenchip}\nexit $?\n".encode())
        os.chmod(script, 0o755)
        parents = [
            ("the program alone", quenchip.split(), False),
            ("sh -c with a second command", ["/bin/sh", "-c", f"{quenchip}; true"], False),
            ("a shell script without exec", [script], False),
            ("the shell first", ["/bin/sh", "-c", f"{quenchip}; true"], True),
        ]
        if os.geteuid() == 0 and shutil.which("su"):
            parents.append(("su -c", [shutil.which("su"), "root", "-s", "/bin/sh", "-c", f"{quenchip}; true"], False))
        for name, argv, shell_first in parents:
            with self.subTest(name):
                pane = self.pane(argv)
                self.wait_for_title(pane)
                pid = wait_until(lambda: proc.descendant(pane.program_pid(), "quenchip"), "quenchip to start")
                pane.keys("k")
                self.wait_for_report(pane, TEXT)
                for _ in range(1 if shell_first else 3):
                    if shell_first:
                        os.kill(pane.program_pid(), signal.SIGSTOP)
                        # Printed where the program's cursor was, it may run on into the next row.
                        pane.wait_for(lambda s: "[stopped]" in s.all_text().replace("\n", ""),
                                      "the runner to see the shell stopped")
                        os.kill(pid, signal.SIGTSTP)
                    else:
                        pane.keys("C-z")
                    # The line that continues the job is typed once the runner waits for it:
                    # typed earlier, it could come while the program's modes are in force.
                    runner = int(pane.state("pane_pid"))
                    wait_until(lambda: proc.state(pid) == "T" and pane.state("alternate_on") == "0" and
                               proc.sleeps_reading_input(runner),
                               "the program stopped with the terminal given back to the runner",
                               shows=lambda: f"the program's state {proc.state(pid)}, alternate screen "
                                             f"{pane.state('alternate_on')}, the runner's state {proc.state(runner)} "
                                             f"in {proc.read(runner, 'wchan')}; the screen shows:\n"
                                             f"{pane.capture().all_text()}")
                    self.assert_terminal_as_found(pane)
                    pane.keys("Enter")
                    pane.wait_for(lambda s: pane.state("alternate_on") == "1" and s.text(9) == " " + TEXT,
                                  "the report drawn again")
                    self.assert_terminal_taken(pane)
                pane.keys("x")
                self.wait_for_report(pane, SECOND)
                pane.keys("x")
                self.assert_ended(pane)
                pane.close()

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

    def test_an_ending_signal_without_a_controlling_terminal_restores_the_modes(self):
        """Started by setsid, the program's terminal is no controlling terminal of its: there
        is no job control to keep the modes from, and they are set back all the same."""
        pane = self.pane([shutil.which("setsid"), "-w", program("quenchip"), "--rom", self.rom])
        self.wait_for_title(pane)
        pid = wait_until(lambda: proc.descendant(pane.program_pid(), "quenchip"), "quenchip under setsid")
        os.kill(pid, signal.SIGTERM)
        self.assertEqual(pane.ended()[1], "modes restored")
        self.assert_terminal_as_found(pane)


if __name__ == "__main__":
    unittest.main()
