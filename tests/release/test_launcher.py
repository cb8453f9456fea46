"""scripts/run.sh, the README's first command, after its build: in a scratch copy of the
tree whose install and build steps do nothing and whose build/release/bin/quenchip hands
the launcher's check to the program under test (or to a scripted report) and takes the
interactive run as done. Which memory it searched, and why not this machine's, is said in
the program's own words."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from release import BIN_DIR, BIOS, SOURCE_DIR, run

ROM = f"SeaBIOS's ROM image {BIOS}"
MACHINE = "this machine's BIOS, read through /dev/mem"


def executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class LauncherTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quenlix-launcher-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        for folder in ("scripts", "stubs", os.path.join("build", "release", "bin")):
            os.makedirs(os.path.join(self.root, folder))
        shutil.copy(os.path.join(SOURCE_DIR, "scripts", "run.sh"), os.path.join(self.root, "scripts"))
        executable(os.path.join(self.root, "scripts", "install-deps.sh"), "#!/bin/sh\nexit 0\n")
        executable(os.path.join(self.root, "stubs", "cmake"), "#!/bin/sh\nexit 0\n")
        self.started = os.path.join(self.root, "started")

    def launch(self, check, run_status=0):
        """run.sh's output and status, the program's --list (the launcher's check) being
        check, a shell command, and the interactive run ending with run_status; with the
        arguments that run was given."""
        executable(os.path.join(self.root, "build", "release", "bin", "quenchip"),
                   f'#!/bin/sh\nif [ "$*" = --list ]; then {check}; fi\n'
                   f'printf "%s\\n" "$*" > "{self.started}"\nexit {run_status}\n')
        env = dict(os.environ, PATH=os.path.join(self.root, "stubs") + os.pathsep + os.environ["PATH"])
        done = run("bash", os.path.join(self.root, "scripts", "run.sh"), env=env)
        with open(self.started) as f:
            return done, f.read().strip()

    def test_the_launcher_says_why_in_the_programs_words(self):
        real = os.path.join(BIN_DIR, "quenchip")
        own = subprocess.run([real, "--list"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             timeout=60)
        # What it says on a locked-down kernel.
        locked = ("quenchip: cannot read this machine's memory: opening /dev/mem is not permitted even to root: "
                  "this kernel does not allow it (it is locked down, as under Secure Boot, or the process lacks a "
                  "capability); use --image FILE or --rom FILE instead")
        cases = [
            # This machine, as the program finds it: /dev/mem read, or its own reason why not.
            ("the program's own check", f"exec '{real}' --list", own.returncode == 0, own.stderr.strip()),
            ("a report of the program's", f"echo \"{locked}\" >&2; exit 1", False, locked),
            ("a readable /dev/mem", "exit 0", True, ""),
        ]
        for name, check, readable, reason in cases:
            with self.subTest(name):
                done, started = self.launch(check)
                self.assertEqual(done.returncode, 0, done.stderr)
                if readable:
                    expected = [f"Starting quenchip on {MACHINE}.", f"quenchip searched {MACHINE}."]
                    self.assertEqual(started, "")
                else:
                    self.assertTrue(reason.startswith("quenchip: cannot read this machine's memory: "), reason)
                    expected = [f"Starting quenchip on {ROM}.", f"quenchip searched {ROM}, not this machine's BIOS:",
                                reason]
                    self.assertEqual(started, f"--rom {BIOS}")
                self.assertEqual(done.stdout.splitlines(), expected)

    def test_a_run_that_failed_says_nothing_after_it_and_keeps_its_status(self):
        done, _ = self.launch("exit 1", run_status=130)
        self.assertEqual(done.returncode, 130)
        self.assertEqual(done.stdout.splitlines(), [f"Starting quenchip on {ROM}."])


if __name__ == "__main__":
    unittest.main()
